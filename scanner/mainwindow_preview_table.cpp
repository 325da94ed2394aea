// The attribute table beside the thumbnails: five labels set once, and the
// current picture's code name, file name and full size.

#include <QHeaderView>
#include <QStandardItemModel>
#include <QSysInfo>
#include <QTableView>

#include "common/clientlog.h"
#include "mainwindow.h"
#include "picturelist.h"
#include "ui_mainwindow.h"
#include "wrapdelegate.h"

namespace pictures = kozu::scanner::pictures;

namespace {

// The order must match the label list written to column 0, because showTableView places each value
// by these row numbers alone.
enum AttributeRow { kTipRow = 0, kNameRow, kHeightRow, kWidthRow, kOthersRow };
constexpr int kValueColumn = 1;

// Column and row sizes, in pixels.
constexpr int kUosLabelWidth = 80;
constexpr int kUosValueWidth = 300;
constexpr int kLabelWidth = 55;
constexpr int kTipRowHeight = 90;
constexpr int kNameRowHeight = 150;

}  // namespace

// Can be called again: the new model and delegates are put in place before the old ones are
// deleted, so the view never refers to a freed object. It fills only the label column;
// showTableView adds the values.
void MainWindow::initPicAttributes() {
    CLIENT_LOG_INFO("initPicAttributes............");
    QTableView* table = ui->tableViewImages;
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAutoScroll(true);

    ownPictureArea();
    QStandardItemModel* old = picAttrModel;
    picAttrModel = new QStandardItemModel();
    table->setModel(picAttrModel);
    // The view does not own its model, so the replaced one has to be deleted here. On the first
    // call a null pointer makes this a no-op.
    delete old;
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();

    const QStringList labels = pictures::attributeLabelsFor(strUiLanguage);
    for (int row = 0; row < labels.size(); ++row) {
        picAttrModel->setItem(row, 0, new QStandardItem(labels.at(row)));
    }

    wrapDelegate* oldLabel = pLabelDelegate;
    wrapDelegate* oldValue = pValueDelegate;
    pLabelDelegate = new wrapDelegate(nullptr);
    pValueDelegate = new wrapDelegate(nullptr);
    table->setItemDelegateForColumn(0, pLabelDelegate);
    // Column 1 does not exist yet. The view keeps delegates by column number, so this one applies
    // once showTableView adds the column, and again after a clear.
    table->setItemDelegateForColumn(kValueColumn, pValueDelegate);
    delete oldLabel;
    delete oldValue;
}

void MainWindow::showTableView(cv::Mat mat, QString codeName, QString imageName, int row) {
    CLIENT_LOG_INFO("rows is {} codeName is {} imageName is {}", row, codeName.toStdString(),
                    imageName.toStdString());
    if (picAttrModel == nullptr) {
        return;
    }
    const int factor = pictures::attributeFactor(iPicScale, isLocalPic, codeName);
    CLIENT_LOG_INFO("pic scale is {}", factor);
    const bool pdf = dstFileSuffix == QLatin1String("pdf");
    QSize size;
    if (!pdf && !isLocalPic && !codeName.contains(isOpecvPic)) {
        // A scanned picture: the size of the file the user has, read from
        // its header; the list's matrix is reduced, and at 1200 dpi it may
        // be a 600 dpi copy of that file.
        const int page = pictures::isTiffSuffix(dstFileSuffix) ? row : 0;
        size = pictures::attributeFileSize(strOutPutPath, imageName, page);
    }
    // A default QSize is -1 by -1 and so invalid, which sends PDF, local and isOpecvPic pictures
    // to the matrix size with the factor.
    if (!size.isValid()) {
        size = pictures::attributeSize(mat.rows, mat.cols, factor);
    }
    QString height = QString::number(size.height());
    QString width = QString::number(size.width());
    if (pdf) {
        height.clear();
        width.clear();
    }
    // setItem deletes the item it replaces and grows the model when the column is missing, so this
    // works for a repeated call and after clearPicAttributes.
    picAttrModel->setItem(kTipRow, kValueColumn, new QStandardItem(codeName));
    picAttrModel->setItem(kNameRow, kValueColumn, new QStandardItem(imageName));
    picAttrModel->setItem(kHeightRow, kValueColumn, new QStandardItem(height));
    picAttrModel->setItem(kWidthRow, kValueColumn, new QStandardItem(width));
    picAttrModel->setItem(kOthersRow, kValueColumn, new QStandardItem(QString()));

    QTableView* table = ui->tableViewImages;
    if (QSysInfo::productType() == QLatin1String("uos")) {
        table->setColumnWidth(0, kUosLabelWidth);
        table->setColumnWidth(kValueColumn, kUosValueWidth);
    } else {
        table->setColumnWidth(0, kLabelWidth);
        table->setRowHeight(kTipRow, kTipRowHeight);
        table->setRowHeight(kNameRow, kNameRowHeight);
    }
    CLIENT_LOG_INFO("showTableView finish");
}

void MainWindow::clearPicAttributes() {
    if (picAttrModel == nullptr) {
        return;
    }
    const int columns = ui->tableViewImages->model()->columnCount();
    CLIENT_LOG_INFO("clear pic attri col is {}", columns);
    // With labels alone the count is 1, so a second clear changes nothing; with values it is 2,
    // and only column 1 goes.
    if (columns >= 2) {
        picAttrModel->removeColumns(kValueColumn, 1);
    }
}
