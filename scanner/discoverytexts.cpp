/*
 * Supplies the message texts of the search and of the device list as plain structs, filled in code
 * for one language. Both functions choose by the same language word and share no state, so a
 * caller that changes language has to fetch a new struct.
 */
#include "discoverytexts.h"

#include "kozuscanconst.h"

namespace kozu::scanner {

// Each branch sets all twelve fields. A field added to the struct needs a line in all three
// branches, or it comes back as an empty string in the language that was left out.
stSearchUiLanguageShow searchTextsFor(const QString& language) {
    stSearchUiLanguageShow t;
    // The comparison respects letter case: "English" with a capital matches neither test and ends
    // in the Chinese branch.
    if (language == IS_ENGLISH_SHOW) {
        t.strFindTitle = QStringLiteral("find");
        t.strCfgFile = QStringLiteral("Find Configuration Files");
        t.strFail = QStringLiteral("fail");
        t.strNoScanner = QStringLiteral("Scanner not found, please connect scanner");
        t.strOfferTitle = QStringLiteral("confirm");
        t.strOfferText = QStringLiteral("Can't find the device and manually add it?");
        t.strYes = QStringLiteral("yes");
        t.strNo = QStringLiteral("no");
        // This hint ends in a blank and the three after it in a comma and a blank, so text
        // appended to them needs no separator of its own. Keep these endings when rewording.
        t.strNotConnected = QStringLiteral("Scanner not connected ");
        t.strPower = QStringLiteral("Please check if the power is turned on, ");
        t.strUsbCable = QStringLiteral("Please check if the USB cable is connected, ");
        t.strNetwork = QStringLiteral("Please check if the network connection is normal, ");
    } else if (language == IS_RUSSIAN_SHOW) {
        // QStringLiteral turns the Cyrillic and Chinese text into UTF-16 at compile time, so the
        // compiler has to read this source in the encoding it is saved in.
        t.strFindTitle = QStringLiteral("Обнаружено");
        t.strCfgFile = QStringLiteral("Поиск профиля");
        t.strFail = QStringLiteral("Неудача");
        t.strNoScanner = QStringLiteral("Сканер не найден, пожалуйста, подключите сканер");
        t.strOfferTitle = QStringLiteral("Подтверждение");
        t.strOfferText =
            QStringLiteral("Не нашли устройство, нужно ли добавлять устройство вручную?");
        t.strYes = QStringLiteral("Да");
        t.strNo = QStringLiteral("Нет");
        t.strNotConnected = QStringLiteral("Сканер не подключен ");
        t.strPower = QStringLiteral("Проверьте, включен ли источник питания, ");
        t.strUsbCable = QStringLiteral("Проверьте, подключена ли линия USB, ");
        t.strNetwork = QStringLiteral("Проверьте правильность подключения к сети., ");
    } else {
        // An empty or unknown language word also lands here, so the caller gets a filled struct in
        // any case.
        t.strFindTitle = QStringLiteral("查找");
        t.strCfgFile = QStringLiteral("查找配置文件");
        t.strFail = QStringLiteral("失败");
        t.strNoScanner = QStringLiteral("没有找到扫描仪、请连接扫描仪");
        t.strOfferTitle = QStringLiteral("确认");
        t.strOfferText = QStringLiteral("没找到设备、需要手动添加设备吗？");
        t.strYes = QStringLiteral("是");
        t.strNo = QStringLiteral("否");
        t.strNotConnected = QStringLiteral("扫描仪未连接 ");
        t.strPower = QStringLiteral("请检查电源是否开启, ");
        t.strUsbCable = QStringLiteral("请检查usb线是否连接, ");
        t.strNetwork = QStringLiteral("请检查网络连接是否正常, ");
    }
    return t;
}

// Works like searchTextsFor for the five texts of the list: one language word selects one complete
// set, returned by value, so the caller may keep or change its copy freely.
stListUiLanguageShow listTextsFor(const QString& language) {
    stListUiLanguageShow t;
    if (language == IS_ENGLISH_SHOW) {
        t.strManualAdd = QStringLiteral("please manual add net device");
        t.strTooMany = QStringLiteral("device too much");
        t.strIllegalIp = QStringLiteral("ip is illegal Please re-enter the printer IP");
        t.strNoNetwork = QStringLiteral("Network not working, please check the network");
        t.strDeviceExists =
            QStringLiteral("The device already exists and does not need to be added");
    } else if (language == IS_RUSSIAN_SHOW) {
        t.strManualAdd = QStringLiteral("Добавьте сетевое устройство вручную");
        t.strTooMany = QStringLiteral("Слишком много оборудования");
        t.strIllegalIp = QStringLiteral("IP адрес неправильный. Введите IP принтера заново");
        t.strNoNetwork = QStringLiteral("Сеть не работает, проверьте сеть");
        t.strDeviceExists = QStringLiteral("Устройство уже существует, не нужно добавлять");
    } else {
        // The last branch has no test, which makes Chinese the default here too; both functions
        // must keep the same default, or one session would mix languages.
        t.strManualAdd = QStringLiteral("请先手动添加网络设备");
        t.strTooMany = QStringLiteral("设备太多");
        t.strIllegalIp = QStringLiteral("ip不合法、请重新输入打印机ip");
        t.strNoNetwork = QStringLiteral("网络不通、请检查网络");
        t.strDeviceExists = QStringLiteral("设备已存在、无需添加");
    }
    return t;
}

}  // namespace kozu::scanner
