// The printer status monitor.
#include <QApplication>
#include <memory>

#include "brelknownmodels.h"
#include "fbrelmain.h"
#include "simulatedprinters.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    knownModels();

    // On a machine without the maker's printers: simulated ones.
    std::unique_ptr<SimulatedPrinters> simulated;
    const QString simulationFile = SimulatedPrinters::fileFromCommandLine(app.arguments());
    if (!simulationFile.isEmpty()) {
        simulated = std::make_unique<SimulatedPrinters>(simulationFile);
    }

    FbrelMain window;
    window.show();
    return app.exec();
}
