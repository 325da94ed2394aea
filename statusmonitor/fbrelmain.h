#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include "brelrecords.h"

namespace Ui {
class FbrelMain;
}
class CbrelCoreTrd;

// The monitor's window: the change log the poll thread feeds, and three
// buttons that run one collection on demand and show its results.
class FbrelMain : public QWidget {
    Q_OBJECT

public:
    explicit FbrelMain(QWidget* parent = nullptr);
    ~FbrelMain() override;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void brelWhenOnCoreTrdChange(QMap<QString, CbrelState> oldStates,
                                 QMap<QString, CbrelState> newStates);

private:
    Ui::FbrelMain* ui;
    CbrelCoreTrd* coreTrd;
};
