// kozumfp-query: asks one device for its configuration and state through the
// library and prints the replies.
//   kozumfp-query <ip> [port] [send type]
#include <QCoreApplication>
#include <QTextStream>

#include <memory>

#include "kozumfpclinet.h"

namespace {

constexpr int kDefaultPort = 16002;

void ask(KozuMfpClinet& session, KozuMfpMsgType type, const char* what, QTextStream& out) {
    std::unique_ptr<KozuMfpMessage> reply(session.Request(type, QStringLiteral("{}"), QString()));
    if (!reply) {
        out << what << ": no reply\n";
        return;
    }
    out << what << " (type " << reply->type << "): " << reply->json << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() < 2) {
        out << "usage: kozumfp-query <ip> [port] [send type]\n";
        return 2;
    }
    const int port = args.value(2, QString::number(kDefaultPort)).toInt();
    const int sendType = args.value(3, "0").toInt();

    KozuMfpClinet session("", args.at(1), port, sendType, 0, {});
    if (!session.ConnectDevice()) {
        out << "cannot connect to " << args.at(1) << ":" << port << "\n";
        return 1;
    }
    ask(session, KozuMfpMsgConfig, "configuration", out);
    ask(session, KozuMfpMsgDeviceState, "state", out);
    session.Disconect();
    return 0;
}
