// The file naming group of the system page: the prefix and whether the date,
// the time and a picture number are added to the names of the next scan's
// files. Every change reaches the main window at once; nothing is saved.

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "common/clientlog.h"
#include "setting.h"
#include "settingfamily.h"
#include "settingform.h"

void setting::on_leSysSetFileName_textChanged(const QString& text) {
    CLIENT_LOG_INFO("图片名字前缀 {}", text.toStdString());
    if (!kozu::scanner::devicefamily::isSafePicNamePrefix(text)) {
        // The prefix becomes part of output paths: a text that could lead out
        // of the output folder is put back and not sent.
        CLIENT_LOG_WARN("pic name prefix refused");
        {
            const QSignalBlocker blocker(ui->leSysSetFileName);
            ui->leSysSetFileName->setText(m_acceptedPrefixText);
        }
        const QString message = m_texts.strPicNameRule.isEmpty()
                                    ? kozu::scanner::settingTextsFor(m_languageCopy).strPicNameRule
                                    : m_texts.strPicNameRule;
        emit sigSendSetErrMsg(message);
        return;
    }
    m_acceptedPrefixText = text;
    strPicName = text;
    emit sendPicName(strPicName, stPicInfos);
}

void setting::on_checkBoxDate_clicked() {
    checkPicName();
    emit sendPicName(strPicName, stPicInfos);
}

void setting::on_checkBoxTime_clicked() {
    checkPicName();
    emit sendPicName(strPicName, stPicInfos);
}

void setting::on_checkBoxPicNum_clicked() {
    checkPicName();
    emit sendPicName(strPicName, stPicInfos);
}
