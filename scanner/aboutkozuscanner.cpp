/*
 * Builds and shows the about box, at most one visible for each owner window. showOver looks for an
 * open box among the top-level widgets and raises it, or else creates one, ties it to the owner
 * and shows it. The constructor sets up the form, then the language, then the version line and
 * last the skin, and this order matters: the line needs the word initLanguage stores, and the
 * skin's sheet replaces the plain one initLanguage may set. Closing the box deletes it, so callers
 * must not keep the returned pointer unguarded.
 */
#include "aboutkozuscanner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSysInfo>
#include <QTranslator>

#include "boxowner.h"
#include "common/clientlog.h"
#include "common/skinnumbers.h"
#include "common/vonncommon.h"
#include "kozuscanconst.h"
#include "look/clientresources.h"
#include "look/skinsheets.h"
#include "ui_aboutKozuScanner.h"

namespace {

// System codes of the settings store whose desktops do not get a
// translucent window background.
constexpr int kSystemUnionTech = 2;
constexpr int kSystemAstra = 4;

// The full-width colon after the version word.
const QString kFullWidthColon = QStringLiteral("\uFF1A");

}  // namespace

aboutKozuScanner::aboutKozuScanner(QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui_aboutKozuScanner>()),
      m_frameless(this, kozu::scanner::FrameMode::TitleDragOnly) {
    kozu::scanner::initClientResources();
    ui->setupUi(this);
    m_frameless.attach(ui->wiTitle);
    const int system = vonnCommon::getSystemType();
    if (system == kSystemUnionTech) {
        CLIENT_LOG_WARN("uos not set WA_TranslucentBackground");
    } else if (system == kSystemAstra) {
        CLIENT_LOG_WARN("Astra not set WA_TranslucentBackground");
    } else {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    // Frameless; a dialog-type window, so that it stays a window of its own
    // with a parent and the window manager sees the window it belongs to.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Nothing refers to a closed box: it goes with its close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Must come before the version line: it fills m_versionWord, and its retranslateUi call can
    // set the form's label texts anew.
    initLanguage();

    const QString product = QSysInfo::prettyProductName();
    // In English on an x86_64 machine the text begins "version：x86_64-", followed by the product
    // name, a hyphen and the program version.
    const QString line = m_versionWord + kFullWidthColon + QSysInfo::currentCpuArchitecture() +
                         QLatin1Char('-') + product + QLatin1Char('-') +
                         vonnCommon::getExeVersion();
    CLIENT_LOG_INFO("prettyProductName is {}", product.toStdString());
    ui->labelExeVersion->setText(line);
    ui->labelExeVersion->setWordWrap(true);

    // Qt hides a visible widget when its window flags change; here the box has not been shown yet.
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    applySkin();
    ui->labelExeVersion->setFocus();
}

// Defined here because the header only declares Ui_aboutKozuScanner, and unique_ptr needs the
// complete type to delete it.
aboutKozuScanner::~aboutKozuScanner() = default;

QString aboutKozuScanner::versionWordFor(const QString& language) {
    if (language == IS_ENGLISH_SHOW) {
        return QStringLiteral("version");
    }
    if (language == IS_RUSSIAN_SHOW) {
        return QStringLiteral("Версия");
    }
    return QStringLiteral("版本");
}

QString aboutKozuScanner::translationFileFor(const QString& language) {
    QString file;
    if (language == IS_ENGLISH_SHOW) {
        file = QStringLiteral("/kozu_English.qm");
    } else if (language == IS_RUSSIAN_SHOW) {
        file = QStringLiteral("/kozu_Russian.qm");
    } else {
        file = QStringLiteral("/kozu_Chinese.qm");
    }
    // applicationDirPath has no trailing slash in an ordinary folder, hence the leading one in
    // each file name.
    return QCoreApplication::applicationDirPath() + file;
}

void aboutKozuScanner::initLanguage() {
    const QString language = vonnCommon::getLanguageShow();
    CLIENT_LOG_INFO("ishow is {}", language.toStdString());
    // "no" in any letter case selects the plain sheet. The form's own sheet on wgMsg is cleared
    // first, since a child's sheet would win over the window's.
    if (vonnCommon::getUiQss().toUpper() == QLatin1String("NO")) {
        CLIENT_LOG_INFO("aboutKozuScanner ui set backgroud");
        ui->wgMsg->setStyleSheet(QString());
        setStyleSheet(kozu::scanner::plainSheet(kozu::scanner::PlainSheet::AboutWindow));
    }
    m_versionWord = versionWordFor(language);
    const QString path = translationFileFor(language);
    CLIENT_LOG_INFO("lan path is {}", path.toStdString());
    // The translator serves this one retranslation and leaves with the step.
    QTranslator translator;
    // If the file does not load, the translator stays empty and texts come from translators
    // installed earlier or from the source strings.
    translator.load(path);
    QCoreApplication::installTranslator(&translator);
    ui->retranslateUi(this);
}

void aboutKozuScanner::applySkin() {
    using kozu::scanner::kSkinBlue;
    using kozu::scanner::kSkinRed;
    using kozu::scanner::kSkinRedLogo;
    const int skin = vonnCommon::getUiSkinType();
    const QString sheet = kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::About, skin);
    // Only kSkinBlue and kSkinRed change the look: they clear wgMsg's sheet, hide `la` and put the
    // skin's sheet on the whole box. Other values keep what setupUi and initLanguage left.
    switch (skin) {
        case kSkinBlue:
            ui->wgMsg->setStyleSheet(QString());
            ui->la->hide();
            setStyleSheet(sheet);
            break;
        case kSkinRedLogo:
            CLIENT_LOG_WARN("skin use red");
            break;
        case kSkinRed:
            CLIENT_LOG_WARN("skin use red no kozu");
            ui->wgMsg->setStyleSheet(QString());
            ui->la->hide();
            setStyleSheet(sheet);
            break;
        default:
            break;
    }
}

aboutKozuScanner* aboutKozuScanner::showOver(QWidget* owner) {
    // `owner` must not be null. Any widget inside a window leads to the same box, because the
    // comparison uses the top-level window.
    QWidget* ownerWindow = owner->window();
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* widget : windows) {
        auto* open = qobject_cast<aboutKozuScanner*>(widget);
        // A closed box is hidden at once and freed a little later.
        if (open != nullptr && open->m_owner == ownerWindow && open->isVisible()) {
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    auto* box = new aboutKozuScanner(nullptr);
    // Recorded so that the search above finds this box on the next call; the box has no parent
    // that could tell its owner.
    box->m_owner = ownerWindow;
    kozu::scanner::ownBox(box, ownerWindow);
    // Without a parent the box is not deleted along with the owner, so the owner's end has to
    // close it. With the box as receiver, Qt drops the connection if the box goes first.
    connect(ownerWindow, &QObject::destroyed, box, &QWidget::close);
    box->show();
    return box;
}

// Connected by its name when setupUi runs; renaming the slot or the btnQuit object breaks the link
// without a compile error.
void aboutKozuScanner::on_btnQuit_clicked() {
    close();
}
