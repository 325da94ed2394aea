// kozumfp-query: asks one device for its configuration and state through the
// library and prints the replies.
//   kozumfp-query <ip> [port] [send type]
#include <QCoreApplication>
#include <QTextStream>

#include <memory>

#include "kozumfpclinet.h"
#include "kozumfpresults.h"

namespace {

constexpr int kDefaultPort = 16002;

// Takes over the result and frees it on return. A null result is reported as no reply; a failed
// one still has its JSON printed.
template <typename Result>
void show(std::unique_ptr<Result> result, const char* what, QTextStream& out) {
    if (!result) {
        out << what << ": no reply\n";
        return;
    }
    out << what << (result->IsSuccess() ? "" : " (failed)") << ": " << result->ToJson() << "\n";
}

}  // namespace

// The exit code is 2 without an address, 1 when the connection fails, and 0 once connected, even
// if a query brought no reply.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() < 2) {
        out << "usage: kozumfp-query <ip> [port] [send type]\n";
        return 2;
    }
    // The default applies only when the argument is absent; text that is not a number becomes 0.
    const int port = args.value(2, QString::number(kDefaultPort)).toInt();
    const int sendType = args.value(3, "0").toInt();

    KozuMfpClinet session("", args.at(1), port, sendType, 0, {});
    if (!session.ConnectDevice()) {
        out << "cannot connect to " << args.at(1) << ":" << port << "\n";
        return 1;
    }
    show(std::unique_ptr<KozuMfpGetConfigResult>(
             session.GetDeviceConfig(QString(), QStringLiteral("kozumfp-query"))),
         "configuration", out);
    show(std::unique_ptr<KozuMfpGetDeviceStateResult>(session.GetDeviceState(QString(), true)),
         "state", out);
    session.Disconect();
    return 0;
}
