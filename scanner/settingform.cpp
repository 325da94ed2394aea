/*
 * Refills the combo boxes of the settings form with translated items. comboItems() pairs each box
 * with its untranslated texts, some of which depend on the build flavour. retranslateUi lets the
 * base class set the other texts first, then walks that table. Whatever a box held or had selected
 * before the call is lost.
 */
#include "settingform.h"

#include <QCoreApplication>

#include "settingtexts.h"

namespace {

constexpr const char* kContext = "setting";

// The literals are decoded as UTF-8, so this source file has to stay in that encoding.
QStringList sources(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) {
        list << QString::fromUtf8(text);
    }
    return list;
}

}  // namespace

QVector<settingForm::ComboItems> settingForm::comboItems() const {
    // The same items, in the same order, as setting.ui of this flavour.
    return {
#if KOZU_WINDOWS_BUILD
        {comColorMode, sources({"自动", "彩色", "灰度", "黑白"})},
#else
        {comColorMode, sources({"自动", "彩色", "灰度"})},
#endif
            {comOriginalSource, sources({"自动", "玻璃台", "送稿器"})},
            {comResolution, sources({"100", "150", "200", "300", "400", "600"})},
            {comOriginalSize, sources({"自动"})},
#if KOZU_WINDOWS_BUILD
            {comFileFormat,
             sources({"pdf", "jpeg", "tiff", "pdfa", "加密pdf", "压缩pdf", "可搜索pdf", "xps"})},
#else
            {comFileFormat, sources({"pdf", "jpeg", "tiff", "png"})},
#endif
            {comDuplexMode, sources({"单面", "双面"})},
            {comExposureMode, sources({"文本", "文本打印照片", "打印照片", "文本照片", "照片"})},
            {comExposureLevel, sources({"0", "1", "2", "3", "4", "5"})},
            {comCompression, sources({"无", "mh", "mmr", "jpeg"})},
            {comCompressionRatio, sources({"低", "中等", "高"})},
            {comSpecialMode, sources({"无", "跳过空白页"})},
#if KOZU_WINDOWS_BUILD
            {comDuplexDir, sources({"书本", "便笺"})},
#else
            {comDuplexDir, sources({"书本", "平板"})},
#endif
            {comPlatenScan, sources({"是", "否"})},
            {comOriginalMedium, sources({"正常1", "正常2", "厚1", "厚2", "薄"})},
            {comImpermeability, sources({"是", "否"})},
            // Each language under its own name, in every display language.
            {cbLanguage, kozu::scanner::languageOwnNames()}, {comSkin, sources({"蓝色", "红色"})},
            {comColorTest, sources({"红", "蓝", "绿", "黑"})},
    };
}

void settingForm::retranslateUi(QWidget* setting) {
    Ui_setting::retranslateUi(setting);
    for (const ComboItems& entry : comboItems()) {
        QStringList items;
        for (const QString& source : entry.sourceTexts) {
            // The UTF-8 source text is the lookup key and must match the translation entry
            // exactly; without an entry translate() hands the source text back.
            items << QCoreApplication::translate(kContext, source.toUtf8().constData());
        }
        // On a filled box clear() moves the current index to -1 and the refill moves it to 0, so
        // connected index-change slots run unless signals are blocked.
        entry.combo->clear();
        entry.combo->insertItems(0, items);
    }
}
