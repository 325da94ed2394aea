// The device list's look: skins, the plain look and the texts per language.

#include <QTableView>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "customControl/ipaddress.h"
#include "discoverylanguage.h"
#include "listdevice.h"
#include "ui_listdevice.h"

namespace {

constexpr int kSkinBlue = 0;
constexpr int kSkinRedLogo = 1;

const QString kTextButtons =
    QStringLiteral("#btnClearDevice,#btnFindDevice,#btnNewIp,#btnClearLastDevice,#btnChoose");

// The five text buttons in one state ("" for the plain state).
QString textButtonsRule(const QString& state, const QString& body) {
    QStringList selectors = kTextButtons.split(QLatin1Char(','));
    for (QString& selector : selectors) {
        selector += state;
    }
    return selectors.join(QLatin1Char(',')) + QLatin1Char('{') + body + QLatin1Char('}');
}

QStringList blueRules() {
    return {
        QStringLiteral("#wi{background:#F0F2F4;border-radius:10px;}"),
        QStringLiteral("#wiTitle{background-color:rgb(255, 255, 255);"
                       "border-top-left-radius:10px;border-top-right-radius:10px;}"),
        QStringLiteral("#laTitleTxt{color:rgb(0, 0, 0);}"),
        QStringLiteral("#laVersion{color:rgb(0, 0, 0);}"),
        textButtonsRule(QString(),
                        QStringLiteral("background-color:rgb(255, 255, 255);color:rgb(29, 137, "
                                       "239);border:2px solid rgb(29, 137, 239);border-radius:"
                                       "5px;min-height:30px;padding:0 8px;")),
        textButtonsRule(QStringLiteral(":hover"),
                        QStringLiteral("background-color:rgb(29, 137, 239);color:rgb(255, 255, "
                                       "255);font-size:10pt;")),
        textButtonsRule(QStringLiteral(":pressed"),
                        QStringLiteral("background-color:qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                       "stop:0 #B4D3F5, stop:1 #3690EF);")),
        QStringLiteral("#tableView{border:1px solid white;border-radius:4px;background-color:"
                       "transparent;selection-background-color:rgb(29, 137, 239);}"),
        QStringLiteral("#btnFindDevice:disabled{background-color:rgb(154, 146, 143);color:rgb("
                       "255, 255, 255);border-color:rgb(154, 146, 143);}"),
        QStringLiteral("#laTitleName{border-image:url(:/ui/blue/scanner.png);}"),
        QStringLiteral("#btnQuit{border-image:url(:/ui/blue/quit.png);}"),
        QStringLiteral("#btnMax{border-image:url(:/ui/blue/max.png);}"),
        QStringLiteral("#btnMin{border-image:url(:/ui/blue/min.png);}"),
        QStringLiteral("#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, "
                       "192);}"),
    };
}

// The red skins; with the maker's logo the panel shows its picture and the
// title buttons light up on hover.
QStringList redRules(bool withLogo) {
    QStringList rules;
    rules << (withLogo ? QStringLiteral(
                             "#wi{border-image:url(:/ui/red/new/listDeviceUi.png);border-radius:"
                             "10px;}")
                       : QStringLiteral("#wi{background:#F0F2F4;border-radius:10px;}"));
    rules << QStringLiteral(
                 "#wiTitle{background-color:rgb(241, 84, 53);border-top-left-radius:10px;"
                 "border-top-right-radius:10px;}")
          << QStringLiteral("#laTitleTxt{color:rgb(255, 255, 255);}")
          << QStringLiteral("#laVersion{color:rgb(226, 41, 17);}")
          << textButtonsRule(QString(),
                             QStringLiteral("background-color:rgb(255, 255, 255);color:rgb(226, "
                                            "41, 17);border:2px solid rgb(226, 41, 17);"
                                            "border-radius:5px;min-height:30px;padding:0 8px;"))
          << textButtonsRule(QStringLiteral(":hover"),
                             QStringLiteral("background-color:rgb(226, 41, 17);color:rgb(255, "
                                            "255, 255);"))
          << textButtonsRule(QStringLiteral(":pressed"),
                             QStringLiteral("background-color:qlineargradient(x1:0, y1:0, x2:1, "
                                            "y2:0, stop:0 #FC714D, stop:1 #DF202A);"))
          << QStringLiteral(
                 "#tableView{border:3px solid white;border-radius:4px;background-color:"
                 "transparent;selection-color:rgb(255, 0, 0);selection-background-color:rgb(255, "
                 "255, 255);}")
          << QStringLiteral(
                 "#btnFindDevice:disabled{background-color:rgb(154, 146, 143);color:rgb("
                 "255, 255, 255);border-color:rgb(154, 146, 143);}")
          << QStringLiteral("#laTitleName{border-image:url(:/ui/red/scanner.png);}")
          << QStringLiteral("#btnQuit{border-image:url(:/ui/red/quit.png);}")
          << QStringLiteral("#btnMax{border-image:url(:/ui/red/max.png);}")
          << QStringLiteral("#btnMin{border-image:url(:/ui/red/min.png);}");
    if (withLogo) {
        rules << QStringLiteral(
            "#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, 192);}");
    }
    return rules;
}

const QString kPlainTableSheet = QStringLiteral(
    "QTableView{background-color:rgb(255, 255, 255);border:2px solid rgb(142, 169, "
    "219);border-radius:2px;selection-background-color:rgb(142, 169, 219);}"
    "QGroupBox{border-color:rgb(142, 169, 219);}");

}  // namespace

void listDevice::applySkin() {
    ui->wi->setStyleSheet(QString());
    if (m_skin == kSkinBlue) {
        setStyleSheet(blueRules().join(QString()));
        if (m_ipAddress) {
            m_ipAddress->setQss();
        }
    } else {
        setStyleSheet(redRules(m_skin == kSkinRedLogo).join(QString()));
    }
}

void listDevice::initLanguageShow() {
    const QString language = vonnCommon::getLanguageShow();
    CLIENT_LOG_INFO("device list language is {}", language.toStdString());
    if (vonnCommon::getUiQss().toUpper() == QLatin1String("NO")) {
        CLIENT_LOG_INFO("device list plain look");
        ui->wi->setStyleSheet(QString());
        ui->tableView->setStyleSheet(kPlainTableSheet);
    }
    m_texts = kozu::scanner::listTextsFor(language);
    kozu::scanner::retranslateForLanguage(language, [this] { ui->retranslateUi(this); });
}
