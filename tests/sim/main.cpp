// kozu_sim_device: a simulated device that answers the framed message
// protocol on a loopback address, driven by reply rules. See README.md.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <cstdio>
#include <memory>

#include "simdiscovery.h"
#include "simeventlog.h"
#include "simserver.h"
#include "simstdin.h"
#include "simtermination.h"

namespace {

// Returned for a bad or missing option value, an events file that does not open, or a script that
// cannot be read or has a refused command.
constexpr int kExitUsage = 2;
// Returned when the server cannot listen or the discovery responder cannot start.
constexpr int kExitListen = 3;

// A script is one JSON document (a command object or a list of them) or
// one command object per line.
bool runScript(const QString& path, kozusim::SimServer& server, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read script %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray text = file.readAll();
    QList<QByteArray> commands;
    // Two objects on separate lines are not one valid document, so parsing gives a null document
    // and the line branch below takes over. An empty file also ends there, yields no commands and
    // counts as success.
    const QJsonDocument whole = QJsonDocument::fromJson(text);
    if (whole.isObject()) {
        commands.append(QJsonDocument(whole.object()).toJson(QJsonDocument::Compact));
    } else if (whole.isArray()) {
        // An item that is not an object turns into an empty object here and is still passed on as
        // a command.
        for (const QJsonValue& item : whole.array()) {
            commands.append(QJsonDocument(item.toObject()).toJson(QJsonDocument::Compact));
        }
    } else {
        // Lines are handed over as they stand, without being parsed here. A list with a syntax
        // error comes this way too, so the error then quotes one line of it.
        for (const QByteArray& line : text.split('\n')) {
            if (!line.trimmed().isEmpty()) {
                commands.append(line);
            }
        }
    }
    // Commands run in file order and stop at the first refusal; the ones before it have already
    // taken effect.
    for (const QByteArray& command : commands) {
        if (!server.runCommand(command)) {
            *error = QStringLiteral("script command failed: %1").arg(QString::fromUtf8(command));
            return false;
        }
    }
    return true;
}

bool parseListen(const QString& listenText, QString* address, quint16* port) {
    // The last colon splits the text, so "auto:0" gives address "auto" and port 0. The test below
    // refuses both a missing colon (-1) and an empty address (0).
    const int colon = listenText.lastIndexOf(':');
    if (colon <= 0) {
        return false;
    }
    bool ok = false;
    const uint value = listenText.mid(colon + 1).toUInt(&ok);
    if (!ok || value > 0xFFFF) {
        return false;
    }
    *address = listenText.left(colon);
    *port = quint16(value);
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    // A reader that went away must not kill the sim in the middle of a write.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kozu_sim_device");
    // Stopped by a script's kill: it ends as at the end of its input. Set up
    // before anything that makes a temporary folder.
    const kozusim::TerminationWatch termination;
    // Queued, because quit has no effect before the event loop runs; a request made during
    // start-up is delivered once exec begins.
    QObject::connect(&termination, &kozusim::TerminationWatch::terminationAsked, &app,
                     &QCoreApplication::quit, Qt::QueuedConnection);

    QCommandLineParser parser;
    parser.setApplicationDescription("Simulated device for the framed message protocol.");
    parser.addHelpOption();
    const QCommandLineOption listenOption("listen", "Address (IPv4 or auto) and port.",
                                          "ADDR:PORT");
    const QCommandLineOption scriptOption("script", "Initial commands.", "FILE");
    const QCommandLineOption eventsOption("events", "Event lines go here (default stdout).",
                                          "FILE");
    const QCommandLineOption noStdinOption("no-stdin",
                                           "Ignore standard input (no control, no exit at EOF).");
    const QCommandLineOption discoveryNameOption(
        "discovery-name", "Answer broadcast discovery with this name (needs an IPv4 --listen).",
        "NAME");
    const QCommandLineOption discoveryPortOption(
        "discovery-port", "UDP port of the discovery (default 15999).", "PORT");
    const QCommandLineOption heartPortOption(
        "heart-port", "Also listen for the push-scan heartbeat on this port (e.g. 15998).", "PORT");
    parser.addOptions({listenOption, scriptOption, eventsOption, noStdinOption, discoveryNameOption,
                       discoveryPortOption, heartPortOption});
    // On --help or an unknown option this call ends the process itself and does not return.
    parser.process(app);

    QString address;
    quint16 port = 0;
    if (!parser.isSet(listenOption) || !parseListen(parser.value(listenOption), &address, &port)) {
        fprintf(stderr, "kozu_sim_device: --listen ADDR:PORT is required (ADDR may be auto)\n");
        return kExitUsage;
    }

    // Declared before the server and the responder, which are given it, so that it is destroyed
    // after them.
    kozusim::EventLog log;
    QString error;
    if (!log.open(parser.value(eventsOption), &error)) {
        fprintf(stderr, "kozu_sim_device: cannot open the events file: %s\n", qPrintable(error));
        return kExitUsage;
    }

    kozusim::SimServer server(log);
    // A script command may ask to quit before exec has started; the queued call waits for the loop
    // instead of being lost.
    QObject::connect(&server, &kozusim::SimServer::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // The script runs before listen, so its rules are in force when the first client connects.
    if (parser.isSet(scriptOption) && !runScript(parser.value(scriptOption), server, &error)) {
        log.write({{"event", "error"}, {"message", error}});
        fprintf(stderr, "kozu_sim_device: %s\n", qPrintable(error));
        return kExitUsage;
    }
    quint16 heartPort = 0;
    if (parser.isSet(heartPortOption)) {
        bool heartOk = false;
        const uint value = parser.value(heartPortOption).toUInt(&heartOk);
        // Zero is refused because heartPort uses it to mean that no heartbeat port was asked for.
        if (!heartOk || value == 0 || value > 0xFFFF) {
            fprintf(stderr, "kozu_sim_device: bad --heart-port\n");
            return kExitUsage;
        }
        heartPort = quint16(value);
    }
    if (!server.listen(address, port, &error, heartPort)) {
        log.write({{"event", "error"}, {"message", error}});
        fprintf(stderr, "kozu_sim_device: cannot listen: %s\n", qPrintable(error));
        return kExitListen;
    }
    // The event carries the address and port the server reports, not the requested text, so a
    // reader of the events need not work them out from the options.
    QJsonObject listening{
        {"event", "listening"}, {"address", server.address().toString()}, {"port", server.port()}};
    if (heartPort != 0) {
        listening.insert("heartPort", server.heartPort());
    }
    log.write(listening);

    std::unique_ptr<kozusim::DiscoveryResponder> discovery;
    if (parser.isSet(discoveryNameOption)) {
        // Starts true because the default port skips toUInt, which would otherwise set it.
        bool portOk = true;
        const uint discoveryPort = parser.isSet(discoveryPortOption)
                                       ? parser.value(discoveryPortOption).toUInt(&portOk)
                                       : kozusim::kDiscoveryPort;
        if (!portOk || discoveryPort == 0 || discoveryPort > 0xFFFF) {
            fprintf(stderr, "kozu_sim_device: bad --discovery-port\n");
            return kExitUsage;
        }
        const QString name = parser.value(discoveryNameOption);
        // The identity is made from the name and the server's address, so this has to come after
        // listen has succeeded.
        server.setIdentity(kozusim::identityOfDiscoveryName(name, server.address()));
        discovery = std::make_unique<kozusim::DiscoveryResponder>(log, name.toUtf8());
        // The listening event is already out at this point, so a failure here shows up as an error
        // event after it.
        if (!discovery->start(server.address(), quint16(discoveryPort), &error)) {
            log.write({{"event", "error"}, {"message", error}});
            fprintf(stderr, "kozu_sim_device: %s\n", qPrintable(error));
            return kExitListen;
        }
        log.write({{"event", "discovery-ready"}, {"port", int(discoveryPort)}});
    }

    // Held at function scope so that the reader lives as long as the event loop; with --no-stdin
    // it stays null.
    std::unique_ptr<kozusim::StdinLines> control;
    if (!parser.isSet(noStdinOption)) {
        // Control lines arrive on stdin; its end (the test is gone) ends the sim.
        control = std::make_unique<kozusim::StdinLines>();
        // A signal drops the slot's return value, so a refused control line does not end the
        // program here, whereas a refused script command does.
        QObject::connect(control.get(), &kozusim::StdinLines::line, &server,
                         &kozusim::SimServer::runCommand);
        QObject::connect(control.get(), &kozusim::StdinLines::endOfInput, &app,
                         &QCoreApplication::quit, Qt::QueuedConnection);
    }
    // Returns 0 after quit, whether that came from a command, a termination request or the end of
    // input.
    return app.exec();
}
