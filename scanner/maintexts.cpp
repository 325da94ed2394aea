// The main window's texts in Chinese, English and Russian.

#include "maintexts.h"

#include "kozuscanconst.h"

namespace kozu::scanner {
namespace {

// One member and its English, Russian and Chinese text.
struct MainText {
    // A pointer to member says which field the row fills, so the order of the rows does not
    // matter: the first row could stand last and still fill strScan. Two rows with the same member
    // would compile, and the later one would win. A field added to stMainUiLanguageShow needs a
    // row here too; without one it stays a null string in all three languages, with no error from
    // the compiler.
    QString stMainUiLanguageShow::*member;
    // The rows are filled by position, so the strings must stand in the order of these three
    // fields: English, Russian, Chinese. Swapping two of them still compiles and shows up only as
    // a wrong language on screen. The pointers refer to string literals, which live as long as the
    // program, so nothing has to be freed.
    const char16_t* english;
    // Blanks at the ends belong to the text: strType begins with one in all three columns and
    // strScanTime ends with one. Trimming a row changes what the window receives.
    const char16_t* russian;
    // This column also serves language keys that match neither of the other two, so it has to be
    // filled in each row. Some of its texts are in Latin letters, such as "down" for strDown, so
    // such a text on screen does not prove that the English column was chosen.
    const char16_t* chinese;
};

// clang-format off
const MainText kMainTexts[] = {
    {&stMainUiLanguageShow::strScan, u"scan", u"Сканирование", u"扫描"},
    {&stMainUiLanguageShow::strScanEnd, u"scan end", u"Конец сканирования", u"扫描结束"},
    {&stMainUiLanguageShow::strScanning, u"scanning..please wait", u"Сканирование...подождите", u"正在扫描中....请等待"},
    {&stMainUiLanguageShow::strPage, u"Page", u"Страница", u"纸张"},
    {&stMainUiLanguageShow::strDeviceState, u"DeviceState", u"Устройство", u"设备状态"},
    {&stMainUiLanguageShow::strErrState, u"ErrState", u"отказ", u"故障状态"},
    {&stMainUiLanguageShow::strPaperSize, u"PaperSize", u"Размер бумаги", u"纸盒"},
    {&stMainUiLanguageShow::strTonerVolumn, u"TonerVolumn", u"Картридж", u"墨盒"},
    {&stMainUiLanguageShow::strDeviceDisconnected, u"DeviceState:disconnet-->please reconnect the device", u"Статус устройства: Не в сети --> Повторно подключите устройство", u"设备状态:脱机-->请重新连接设备"},
    {&stMainUiLanguageShow::strDisconnect, u"disconnect", u"Не в сети", u"脱机"},
    {&stMainUiLanguageShow::strNone, u"none", u"Нет", u"无"},
    {&stMainUiLanguageShow::strRun, u"run", u"Работает", u"运行"},
    {&stMainUiLanguageShow::strDown, u"down", u"Не работает", u"down"},
    {&stMainUiLanguageShow::strIdle, u"idle", u"Простой", u"空闲"},
    {&stMainUiLanguageShow::strWarn, u"warn", u"предупреждение", u"警告"},
    {&stMainUiLanguageShow::strSleep, u"sleep", u"Спи", u"休眠"},
    {&stMainUiLanguageShow::strType, u" type:", u" страницы:", u" 类型:"},
    {&stMainUiLanguageShow::strBlack, u"black:", u"Чёрный:", u"黑色:"},
    {&stMainUiLanguageShow::strCyan, u"cyane:", u"Синий цвет:", u"青色:"},
    {&stMainUiLanguageShow::strMagenta, u"magenta:", u"Пин Хун:", u"红色:"},
    {&stMainUiLanguageShow::strYellow, u"yellow:", u"Жёлтый:", u"黄色:"},
    {&stMainUiLanguageShow::strPlaten, u"platen", u"Планшет", u"玻璃台"},
    {&stMainUiLanguageShow::strFeeder, u"feeder", u"Автоподатчик", u"送稿器"},
    {&stMainUiLanguageShow::strScale, u"Scale", u"Масштаб", u"缩放"},
    {&stMainUiLanguageShow::strTip, u"tip", u"Подсказка", u"提示"},
    {&stMainUiLanguageShow::strUsbUnplugged, u"USB unplugged, please reconnect", u"USB не подключен, пожалуйста, подключите заново", u"usb 拔出、请重新连接"},
    {&stMainUiLanguageShow::strOpen, u"open", u"Открыть", u"打开"},
    {&stMainUiLanguageShow::strFail, u"fail", u"Ошибка", u"失败"},
    {&stMainUiLanguageShow::strMessage, u"message", u"Информация", u"消息"},
    {&stMainUiLanguageShow::strCheckConnection, u"disconnect, please check if the device is connected", u"Проверьте, подключено ли устройство.", u"脱机请检查设备是否连接"},
    {&stMainUiLanguageShow::strSelectFolder, u"Select folder", u"Выбрать папку", u"选择文件夹"},
    {&stMainUiLanguageShow::strNoWritePermission, u"The dir not have write permission. Please change the directory", u"Папка не имеет прав на запись, пожалуйста, выберите другую", u"目录没有写权限、请更换目录"},
    {&stMainUiLanguageShow::strClientVersion, u"client version", u"Версия клиента", u"客户端版本"},
    {&stMainUiLanguageShow::strServiceVersion, u"Service Version", u"Версия службы", u"服务版本"},
    {&stMainUiLanguageShow::strNoFind, u"no find", u"Не найдено", u"没有找到"},
    {&stMainUiLanguageShow::strOriImage, u"ori_image", u"Исходное", u"原始图"},
    {&stMainUiLanguageShow::strDoubleClickPdf, u"Double clicking open with the default PDF reader", u"Двойной щелчок откроет программу чтения PDF по-умолчанию", u"双击会用默认pdf阅读器打开"},
    {&stMainUiLanguageShow::strTooManyPictures, u"too many pictures, please empty them", u"Слишком много изображений, пожалуйста, удалите", u"图片太多、请清空图片"},
    {&stMainUiLanguageShow::strNoFiles, u"No files", u"Нет файлов", u"无文件"},
    {&stMainUiLanguageShow::strSaveFailed, u"save failed", u"Ошибка сохранения", u"保存失败"},
    {&stMainUiLanguageShow::strPictureSavedIn, u"picture saved in-->", u"Изображения сохранены в-->", u"图片保存在-->"},
    {&stMainUiLanguageShow::strNoScanFileOrPdfReader, u"Could not find the scanned file or PDF reader", u"Не найден отсканированный файл или PDF ридер", u"没有找到扫描文件或者pdf阅读器、请检查文件是否存在、或者安装pdf阅读器再打开"},
    {&stMainUiLanguageShow::strCreate, u"create", u"Создать", u"创建"},
    {&stMainUiLanguageShow::strSetParamFirst, u"please set param in the parameter set ui", u"Пожалуйста, установите параметры в интерфейсе настройки", u"请在参数设置界面设置参数"},
    {&stMainUiLanguageShow::strChooseSaveName, u"Choose a save file name", u"Выберите имя для сохранения файла", u"选择保存文件名字"},
    {&stMainUiLanguageShow::strConfigFile, u"config file", u"Файл конфигурации", u"配置文件"},
    {&stMainUiLanguageShow::strFileFail, u"file fail", u"Ошибка файла", u"文件失败"},
    {&stMainUiLanguageShow::strOpenConfigFail, u"open config file fail", u"Ошибка открытия файла профиля", u"打开配置文件失败"},
    {&stMainUiLanguageShow::strCreatingOcr, u"is creating ocr.. please wait", u"Генерируется файл двухуровневого поиска, подождите", u"正在生成双层检索文件、请稍等"},
    {&stMainUiLanguageShow::strScanPictureFirst, u"please scan create /jpg/jpeg/tif/tiff ", u"Сначала отсканируйте изображение /jpg/jpeg/tif/tiff", u"请先扫描生成 /jpg/jpeg/tif/tiff 图片"},
    {&stMainUiLanguageShow::strFileNotExist, u"file not exist", u"Файл не существует", u"文件不存在"},
    {&stMainUiLanguageShow::strEmptyPicturesAsk, u"Are you sure you want to empty the photos?", u"уверены, что хотите удалить изображения?", u"确定要清空照片吗?"},
    {&stMainUiLanguageShow::strPushScanDisconnect, u"Push scan service disconnect, service version", u"Отключение сервиса push-сканирования, версия сервиса", u"推扫描服务断线、服务版本"},
    {&stMainUiLanguageShow::strSaveIn, u"Save in--->", u"Сохранить в--->", u"保存在--->"},
    {&stMainUiLanguageShow::strFileGenerationFailed, u"File generation failed", u"Ошибка создания файла", u"文件生成失败"},
    {&stMainUiLanguageShow::strFileCreatedIn, u"file create in-->", u"Файл создан в-->", u"文件生成在-->"},
    {&stMainUiLanguageShow::strScanTime, u"scanTime: ", u"Время сканирования: ", u"scanTime: "},
    {&stMainUiLanguageShow::strOpenPicFail, u"open pic fail", u"Не удалось открыть изображение", u"打开图片失败"},
    {&stMainUiLanguageShow::strNotSaveOptions, u"do Not Save Options", u"Параметры не сохранены", u"不保存选项"},
    {&stMainUiLanguageShow::strYes, u"yes", u"Да", u"是"},
    {&stMainUiLanguageShow::strNo, u"no", u"Нет", u"否"},
    {&stMainUiLanguageShow::strCancel, u"cacel", u"Отмена", u"取消"},
    {&stMainUiLanguageShow::strOpenFailOrNotSupported, u"open fail or not support", u"Ошибка открытия или отсутствие поддержки", u"打开失败、或者不支持"},
    {&stMainUiLanguageShow::strFileNotSupported, u"File not supported", u"Файл не поддерживается", u"文件不支持"},
    {&stMainUiLanguageShow::strHasPaper, u"has paper", u"Бумага", u"有纸"},
    {&stMainUiLanguageShow::strPaperless, u"paperless", u"Без бумаги", u"无纸"},
    {&stMainUiLanguageShow::strIdCardFront, u"Please insert the front of the ID card", u"положите на лицевую сторону ID - карты.", u"请放入ID卡正面"},
    {&stMainUiLanguageShow::strIdCardBack, u"Please insert the back of the ID card", u"Поместите на обратную сторону ID - карты.", u"请放入ID卡反面"},
    {&stMainUiLanguageShow::strDeviceNotConnected, u"Device not connected, please connect the device", u"Устройство не подключено, подключите устройство", u"设备未连接、请在端口界面连接设备"},
    {&stMainUiLanguageShow::strOutputFolderUnusable, u"The folder for scanned files cannot be created or written to. Please choose another folder:", u"Папку для отсканированных файлов нельзя создать или записать в неё. Выберите другую папку:", u"无法创建或写入扫描文件的保存目录、请更换目录:"},
    {&stMainUiLanguageShow::strOcrDataMissing, u"These OCR data files are missing from the program folder:", u"В папке программы нет этих файлов данных OCR:", u"程序目录中缺少以下OCR数据文件:"},
};
// clang-format on

enum class Column { English, Russian, Chinese };

}  // namespace

// Builds a fresh set of texts on each call and returns it by value. Nothing is cached or shared,
// so a set fetched earlier keeps its language when the key changes later; the caller has to ask
// again and fill its labels anew.
stMainUiLanguageShow mainTextsFor(const QString& languageKey) {
    // Starting with Chinese makes it the fallback, which is why the chain below needs no final
    // else. A new language needs a value in Column, a field in MainText with a text in each row,
    // and a branch both here and in the loop.
    Column column = Column::Chinese;
    // The comparison is exact, with no trimming or change of case: "english" gives the English
    // column, while "english " with a trailing blank falls through to Chinese.
    if (languageKey == IS_ENGLISH_SHOW) {
        column = Column::English;
    } else if (languageKey == IS_RUSSIAN_SHOW) {
        column = Column::Russian;
    }
    stMainUiLanguageShow texts;
    // The column was settled before the loop, so one result never mixes languages. The loop takes
    // its bounds from the array itself, so a new row is picked up without a count to update.
    for (const MainText& text : kMainTexts) {
        // Chinese is again the starting value, and the branches replace it only for the other two
        // columns. For the key "russian", the strTip row starts with "提示" and ends with
        // "Подсказка".
        const char16_t* chosen = text.chinese;
        if (column == Column::English) {
            chosen = text.english;
        } else if (column == Column::Russian) {
            chosen = text.russian;
        }
        // The dot binds tighter than the .* operator, so this reads as texts.*(text.member): the
        // row names the field and texts supplies the object. Without a length, fromUtf16() reads
        // up to the terminating zero and copies, so the result does not point into the table.
        texts.*text.member = QString::fromUtf16(chosen);
    }
    return texts;
}

}  // namespace kozu::scanner
