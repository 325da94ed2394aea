/*
 * Builds the chooser's complete set of messages for one language and returns it by value, so a
 * caller can keep it and later calls do not affect it. Nothing is cached or shared.
 */
#include "portChoose/portchoosetexts.h"

#include "kozuscanconst.h"

namespace kozu::scanner {

// Each branch has to set all eight fields: one left out would stay an empty string and show up as
// a blank message. A new field therefore needs a text in three places.
stPortUiLanguageShow portUiTextsFor(const QString& language) {
    stPortUiLanguageShow t;
    if (language == IS_ENGLISH_SHOW) {
        // The chooser joins these hints with a plain +, for example strNotConnected + strPower +
        // strNetwork, so the blanks and commas at their ends are the only separators.
        t.strNotConnected = QStringLiteral("Scanner not connected ");
        t.strPower = QStringLiteral("Please check if the power is turned on, ");
        t.strUsbCable = QStringLiteral("Please check if the USB cable is connected, ");
        t.strIllegalIp = QStringLiteral("ip is illegal Please re-enter the printer IP");
        t.strNetwork = QStringLiteral("Please check if the network connection is normal, ");
        t.strNetworkWorking = QStringLiteral("Network is working");
        t.strFinding = QStringLiteral("is find device please wait..");
        t.strScanRunning = QStringLiteral("A scan is running, change the device when it has ended");
    } else if (language == IS_RUSSIAN_SHOW) {
        // fromUtf8 needs the literal's bytes to be UTF-8, so the file must be saved and compiled
        // with that encoding.
        t.strNotConnected = QString::fromUtf8("Сканер не подключен ");
        t.strPower = QString::fromUtf8("Проверьте, включен ли источник питания, ");
        t.strUsbCable = QString::fromUtf8("Проверьте, подключена ли линия USB, ");
        t.strIllegalIp = QString::fromUtf8("ip адрес неправильный. Введите IP принтера заново");
        t.strNetwork = QString::fromUtf8("Проверьте правильность подключения к сети., ");
        t.strNetworkWorking = QString::fromUtf8("Сеть работает");
        t.strFinding = QString::fromUtf8("Ищу устройство. Пожалуйста, подождите.");
        t.strScanRunning =
            QString::fromUtf8("Идёт сканирование, смените устройство после его окончания");
    } else {
        t.strNotConnected = QString::fromUtf8("扫描仪未连接 ");
        t.strPower = QString::fromUtf8("请检查电源是否开启, ");
        t.strUsbCable = QString::fromUtf8("请检查usb线是否连接, ");
        t.strIllegalIp = QString::fromUtf8("ip不合法、请重新输入扫描仪ip, ");
        t.strNetwork = QString::fromUtf8("请检查网络连接是否正常, ");
        t.strNetworkWorking = QString::fromUtf8("网络已连接");
        t.strFinding = QString::fromUtf8("正在查找设备中、请稍等..");
        t.strScanRunning = QString::fromUtf8("正在扫描、请在扫描结束后切换设备");
    }
    return t;
}

}  // namespace kozu::scanner
