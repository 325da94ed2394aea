// The connection chooser's test of a typed address: judged first, then
// pinged by a task on the global thread pool that the window polls.

#include <QLineEdit>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "portChoose/formportchoose.h"
#include "portChoose/portchoosechoice.h"
#include "ui_formPortChoose.h"

namespace {

// The window looks this often whether the ping task has its answer.
constexpr int kPingPollMs = 300;

bool threadPingTest(const QString& ip) {
    const bool answered = vonnCommon::isPingOk(ip);
    CLIENT_LOG_INFO("ip {} ping {}", ip.toStdString(), answered);
    return answered;
}

}  // namespace

void formPortChoose::on_btnManualIp_clicked() {
    bManualIpTest(true);
}

bool formPortChoose::bManualIpTest(bool showSuccess) {
    using kozu::scanner::ManualAddressVerdict;
    if (!ui->cbUseManualIp->isChecked()) {
        return false;
    }
    vecManualIpDevices.clear();
    setUiFinding();
    const QString text = ui->leIp->text();
    if (kozu::scanner::judgeManualAddress(text) != ManualAddressVerdict::Ipv4) {
        showInfo(m_texts.strIllegalIp);
        setUiFindFinish();
        return false;
    }

    // The task shares only this state with the window, so that it never
    // touches the window, also when the window goes while it runs.
    auto state = std::make_shared<PingState>();
    m_ping = state;
    futurePing = QtConcurrent::run(QThreadPool::globalInstance(), [state, text] {
        state->answered = threadPingTest(text);
        state->bPingFinish = true;
    });
    const QPointer<formPortChoose> self(this);
    while (!state->bPingFinish) {
        CLIENT_LOG_INFO("sleep wait ping finish ............");
        vonnCommon::kozuSleepMs(kPingPollMs);
        if (self.isNull()) {
            CLIENT_LOG_WARN("address test ended with its window");
            return false;
        }
    }
    CLIENT_LOG_WARN("find finish break");
    const bool answered = state->answered;
    CLIENT_LOG_INFO("ip {} ping ret {}", text.toStdString(), answered);
    if (!answered) {
        showInfo(m_texts.strNotConnected + m_texts.strPower + m_texts.strNetwork);
        if (!self.isNull()) {
            setUiFindFinish();
        }
        return false;
    }
    if (showSuccess) {
        showInfo(m_texts.strNetworkWorking);
        if (self.isNull()) {
            return false;
        }
    }
    vecManualIpDevices = {kozu::scanner::manualDeviceString(text)};
    setUiFindFinish();
    return true;
}
