// The device list's look: skins, the plain look and the texts per language.

#include <QTableView>

#include "common/clientlog.h"
#include "common/skinnumbers.h"
#include "common/vonncommon.h"
#include "customControl/ipaddress.h"
#include "discoverylanguage.h"
#include "listdevice.h"
#include "look/skinsheets.h"
#include "ui_listdevice.h"

void listDevice::applySkin() {
    // A widget's own sheet takes precedence over its parent's, so the one on wi is emptied to let
    // the window's skin show through.
    ui->wi->setStyleSheet(QString());
    setStyleSheet(kozu::scanner::skinSheet(kozu::scanner::SkinnedWindow::DeviceList, m_skin));
    if (m_skin == kozu::scanner::kSkinBlue && m_ipAddress) {
        m_ipAddress->setQss();
    }
}

void listDevice::initLanguageShow() {
    const QString language = vonnCommon::getLanguageShow();
    CLIENT_LOG_INFO("device list language is {}", language.toStdString());
    if (vonnCommon::getUiQss().toUpper() == QLatin1String("NO")) {
        CLIENT_LOG_INFO("device list plain look");
        ui->wi->setStyleSheet(QString());
        // Set on the table itself, it outranks the window sheet that applySkin() sets later in the
        // constructor.
        ui->tableView->setStyleSheet(
            kozu::scanner::plainSheet(kozu::scanner::PlainSheet::DeviceListTable));
    }
    // Two sets of texts follow the language: m_texts for the messages raised in code, and
    // retranslateUi() for the form's own widgets.
    m_texts = kozu::scanner::listTextsFor(language);
    kozu::scanner::retranslateForLanguage(language, [this] { ui->retranslateUi(this); });
}
