#pragma once
// How a file's lines are to be read, asked when the reader cannot tell from the lines themselves
// or reads fewer than three points from them: the delimiter, the decimal mark, whether a header
// line names the columns, and each column's role, as --delimiter, --decimal and --columns give
// them to vozedu-report. The first lines are shown as the reader reads them with the choices
// made, and the reading's result beside them, live.

#include <QAbstractTableModel>
#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "points/points.h"

class QComboBox;
namespace Ui {
class ImportDialog;
}

// The first lines of a text and what the reader made of each of them.
class ImportPreview : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Columns { LineNumber, Text, Read, ColumnCount };
    explicit ImportPreview(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void SetLines(std::vector<QString> lines);
    // What set, read from the whole text, made of the lines shown; nothing read without one.
    void SetReading(const vozedu::points::PointSet* set);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<QString> lines_;
    std::vector<QString> read_;  // one per line; empty: skipped
};

class ImportDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRoleColumns = 8;
    static constexpr int kPreviewLines = 40;
    static constexpr size_t kSampleLines = 200;  // that tell how many fields a line has

    // For the text of the file name (as the input box takes it), starting from options.
    ImportDialog(const QString& name, std::string text, const vozedu::points::ReadOptions& options,
                 QWidget* parent = nullptr);
    ~ImportDialog() override;

    // The options chosen: the dialect of the dialog's fields, the rest as given.
    vozedu::points::ReadOptions Options() const;
    void SetOptions(const vozedu::points::ReadOptions& options);
    QComboBox* Role(int column) const { return roles_[static_cast<size_t>(column)]; }
    // The reading of the text with the options chosen; none where they allow none.
    const std::optional<vozedu::points::PointSet>& Reading() const { return reading_; }
    // The result line under the preview.
    QString Result() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void ReadAgain();
    void WordRoles();

    std::unique_ptr<Ui::ImportDialog> ui_;
    std::string text_;
    vozedu::points::ReadOptions base_;
    std::vector<QComboBox*> roles_;
    ImportPreview preview_;
    std::optional<vozedu::points::PointSet> reading_;
    std::string problem_;  // why the options allow no reading
};
