/*
 * Holds the protocol's messages and device error texts in three languages as constant tables and
 * looks them up on request. A caller first turns its language word into a TextLanguage with
 * textLanguageFor, then passes that to the other functions. They all end in Texts::in, the single
 * place where a language picks its string. The tables store plain UTF-16 pointers, and a QString
 * is made only for the text that is asked for.
 */
#include "protocol/deviceerrortexts.h"

namespace kozu::scanner {

namespace {

// One text in the three languages, in the order English, Russian, Chinese.
struct Texts {
    // Pointers to null-terminated literals, which last as long as the program. Rows fill them by
    // position, so two swapped translations would still compile.
    const char16_t* english;
    const char16_t* russian;
    const char16_t* chinese;

    // Chinese leaves the switch and shares the final return with any value outside the
    // enumeration, so there is always a text. Without a default label, a compiler can warn when a
    // new language is not handled.
    QString in(TextLanguage language) const {
        switch (language) {
            case TextLanguage::English:
                return QString::fromUtf16(english);
            case TextLanguage::Russian:
                return QString::fromUtf16(russian);
            case TextLanguage::Chinese:
                break;
        }
        return QString::fromUtf16(chinese);
    }
};

// Ties a text to the field it belongs in through a pointer to member, so that protocolTexts can
// fill the struct in a loop. A new message needs just a field and a row.
struct MessageRow {
    QString ProtocolLanguageShow::*member;
    Texts texts;
};

// One device code with its texts; the rows spell the three strings flat after the number, and they
// fill the nested Texts in order.
struct CodeRow {
    int code;
    Texts texts;
};

// clang-format off
const MessageRow kMessages[] = {
    {&ProtocolLanguageShow::strRun, u"run", u"Работает", u"运行"},
    {&ProtocolLanguageShow::strDisconnect, u"disconnect", u"Не в сети", u"脱机"},
    {&ProtocolLanguageShow::strGetStatusFail, u"Failed to get status", u"Ошибка получения состояния", u"获取状态失败"},
    {&ProtocolLanguageShow::strConnectFail, u"Device connection failed", u"Ошибка подключения устройства", u"设备连接失败"},
    {&ProtocolLanguageShow::strNone, u"none", u"Нет", u"无"},
    {&ProtocolLanguageShow::strFeederJam, u"Paper Jam in the feeder- Please Remove Paper", u"В автоподатчике застряла бумага, удалите!", u"送稿器卡纸-请取出纸张"},
    {&ProtocolLanguageShow::strContinuePlaten, u"scan continue: oriSoucre please select platen", u"Выберите планшет для продолжения сканирования", u"连续扫描:原稿来源 请选择玻璃台"},
    {&ProtocolLanguageShow::strScanTimeout, u"Scan timeout, please rescan", u"Время ожидания сканирования превышено. Пожалуйста, повторите сканирование", u"扫描超时、请重新扫描"},
    {&ProtocolLanguageShow::strCheckDevice, u"Please check the equipment first", u"Сначала проверьте оборудование", u"请先检查设备"},
    {&ProtocolLanguageShow::strTaskCanceled, u"Task canceled", u"Миссия отменена", u"任务已取消"},
    {&ProtocolLanguageShow::strErrCode, u"errcode", u"Ошибка", u"错误码"},
    {&ProtocolLanguageShow::strInfo, u"info", u"Информация", u"信息"},
    {&ProtocolLanguageShow::strCheckPlaten, u"Glass table scanning: Please check if the glass table has scanning action", u"Проверьте, есть ли сканирование на стеклянном столе.", u"玻璃台扫描:请检查玻璃台是否有扫描动作"},
    {&ProtocolLanguageShow::strCheckFeeder, u"Document feeder scanning: Please check if the document feeder is feeding paper", u"Сканирование передатчика: проверьте, подает ли передатчик бумагу", u"送稿器扫描:请检查送稿器是否进纸"},
    {&ProtocolLanguageShow::strCheckPrinter, u"Please check if the printer has scanning action", u"Проверьте принтер на наличие бумаги.", u"请检查打印机是否有扫描动作"},
#if KOZU_WINDOWS_BUILD
    {&ProtocolLanguageShow::strNotConnected, u"Scanner not connected ", u"Сканер не подключен ", u"扫描仪未连接 "},
    {&ProtocolLanguageShow::strBlankPages, u" Please confirm if all original pages are blank", u" Пожалуйста, убедитесь, что оригинал полностью пуст.", u" 请确认原稿是否全部是空白页"},
#endif
};

// Searched from the top by value, so gaps are allowed and the ascending order only helps the
// reader. If a code were listed twice, the first row would win. A code without a row, such as 10,
// gets the general text further down.
const CodeRow kCodes[] = {
    {0, u"OK,correct", u"OK,Правильно.", u"OK,正确"},
    {1, u"Message format error", u"Ошибка формата сообщения", u"消息格式错误"},
    {2, u"Message type error, not supported", u"Ошибка типа сообщения, не поддерживается", u"消息类型错误，不支持"},
    {3, u"device is busy", u"Устройство занято", u"设备忙"},
    {4, u"Incorrect administrator password", u"Ошибка пароля администратора", u"管理员密码错误"},
    {5, u"Module interface not ready", u"Модульный интерфейс не готов", u"模块接口未就绪"},
    {6, u"file does not exist", u"Файл не существует Пожалуйста", u"文件不存在"},
    {7, u"Delete file failed", u"Ошибка удаления файла", u"删除文件失败"},
    {8, u"Device Connect Err", u"Ошибка подключения устройства", u"设备连接失败"},
    {9, u"Cancelled", u"Отменить", u"取消"},
    {11, u"Mfp Module Off", u"Модуль выключен", u"模块关闭"},
    {12, u"Job Not Found", u"Задание не найдено", u"任务没有找到"},
    {13, u"Job Not Changed", u"Задания не изменились", u"任务没有更改"},
    {14, u"parameter error", u"Ошибка параметра", u"参数错误"},
    {254, u"Scan parameter error", u"Ошибка параметра сканирования", u"扫描参数错误"},
    {256, u"The message request parameter is illegal", u"Недопустимый параметр запроса сообщения.", u"消息请求参数不合法"},
    {257, u"Do not have permission to perform this operation", u"Нет прав на выполнение этой операции", u"没有权限执行此操作"},
    {258, u"This operation is not supported", u"Эта операция не поддерживается", u"此操作不支持"},
    {259, u"Exceeded the maximum task queue, with a maximum of 8", u"Превышена максимальная очередь задач, максимум 8", u"超过了最大的任务队列，最大8个"},
    {260, u"insufficient resources", u"Недостаточно ресурсов", u"资源不够"},
    {261, u"User does not have dynamic directory authorization", u"У пользователя нет прав на динамический каталог", u"用户没有动态目录授权"},
    {262, u"operation failed", u"Операция не удалась", u"操作失败"},
    {263, u"Original not detected", u"Оригинал не обнаружен", u"没有检测到原稿"},
    {264, u"Vkey is illegal", u"VKEY неправильный", u"Vkey不合法"},
    {265, u"The specified resource does not exist", u"Указанный ресурс не существует", u"指定资源不存在"},
    {266, u"Physical error", u"Физическая ошибка", u"物理错误"},
    {267, u"system error please check printer", u"Системная ошибка Проверьте принтер", u"系统错误 请检查打印机"},
    {268, u"Scan On Error", u"Ошибка открытия сканирования", u"扫描开启错误"},
    {269, u"unknown error", u"Ошибка Неизвестно", u"错误未知"},
    {270, u"fail to get file please check the device", u"Не удалось получить файл Проверьте оборудование.", u"获取文件超时、请检查设备"},
    {1280, u"Empty paper box", u"Лоток пуст", u"纸盒空"},
    {1281, u"Insufficient number of paper boxes", u"Меньшее количество лотков", u"纸盒数量少"},
    {1282, u"scan continue", u"Продолжить сканирование", u"继续扫描"},
    {1283, u"Service generation file failed", u"При обслуживании не удалось создать файл", u"服务生成文件失败"},
    {1284, u"Not all scanned files were received", u"Получены не все отсканированные файлы", u"扫描文件未全部收到"},
    {1285, u"The output folder cannot be used", u"Папку для сохранения невозможно использовать", u"输出文件夹不可用"},
    {1286, u"The device sent a file name that cannot be used", u"Устройство передало имя файла, которое нельзя использовать", u"设备发送的文件名无法使用"},
};
// clang-format on

// For a code that has no row; %1 is the code in decimal.
const Texts kOtherCode{u"error code:%1", u"Код ошибки:%1", u"错误码:%1"};

// Stands apart from the code table because it is asked for by its own function and has no number.
const Texts kHostOrVersionMissing{u"not get hostname or exe version",
                                  u"Не удалось получить имя компьютера или версию программы",
                                  u"未获取到主机名或程序版本"};

}  // namespace

// The comparison is exact: "English" with a capital, an empty word or an unknown one all end in
// Chinese.
TextLanguage textLanguageFor(const QString& languageKey) {
    if (languageKey == QLatin1String("english")) {
        return TextLanguage::English;
    }
    if (languageKey == QLatin1String("russian")) {
        return TextLanguage::Russian;
    }
    return TextLanguage::Chinese;
}

// Fills only the fields that have a row in kMessages. The not-connected and blank-pages rows exist
// only when KOZU_WINDOWS_BUILD is set; in other builds those two fields stay as the struct
// initialises them.
ProtocolLanguageShow protocolTexts(TextLanguage language) {
    ProtocolLanguageShow texts;
    for (const MessageRow& row : kMessages) {
        // The member access in row.member binds tighter than .*, so this reads the pointer from
        // the row and then applies it to texts.
        texts.*row.member = row.texts.in(language);
    }
    return texts;
}

// Never fails: code 3 in English gives "device is busy", while code 10 finds no row and gives
// "error code:10".
QString deviceErrorText(int code, TextLanguage language) {
    for (const CodeRow& row : kCodes) {
        if (row.code == code) {
            return row.texts.in(language);
        }
    }
    // The %1 must be present in each language of kOtherCode, or the number would be missing from
    // the message.
    return kOtherCode.in(language).arg(code);
}

QString hostOrVersionMissingText(TextLanguage language) {
    return kHostOrVersionMissing.in(language);
}

}  // namespace kozu::scanner
