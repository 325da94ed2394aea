// The protocol client's texts in the UI language read at construction.
#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "protocol/protocolclient.h"

using kozu::scanner::TextLanguage;

// Picks the protocol client's texts by UI language. The language key read here is kept in
// strLanguageShow, and covertDescription turns that stored key into a language on each call, so it
// needs this method to have run first.
void protocolClient::initLanguageShow() {
    strLanguageShow = vonnCommon::getLanguageShow();
    CLIENT_LOG_INFO("strShow is {}", strLanguageShow.toStdString());
    const TextLanguage language = kozu::scanner::textLanguageFor(strLanguageShow);
    if (language == TextLanguage::Chinese) {
        CLIENT_LOG_INFO("show chinese");
    }
    stProtocolLanguageShow = kozu::scanner::protocolTexts(language);
}

QString protocolClient::covertDescription(int errCode, QString strMsg) {
    CLIENT_LOG_INFO("covert errcode {} msg {}", errCode, strMsg.toStdString());
    const TextLanguage language = kozu::scanner::textLanguageFor(strLanguageShow);
    if (language == TextLanguage::Chinese) {
        CLIENT_LOG_INFO("show chinese");
    }
    // The text follows from errCode and the language alone; strMsg goes no further than the log.
    return kozu::scanner::deviceErrorText(errCode, language);
}
