#include "app/ImportDialog.h"
#include "app/utf8.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <string_view>
#include <utility>

#include "figure/figure.h"
#include "ui_ImportDialog.h"

using vozedu::points::Column;
using vozedu::points::DecimalMark;
using vozedu::points::Delimiter;
using vozedu::points::PointSet;
using vozedu::points::ReadOptions;

namespace {

using vozedu::app::Utf8;

// The roles a column can have, in the order of the choice; the words are the command line's.
constexpr Column kRoles[] = {Column::Ignore, Column::Name, Column::E, Column::N, Column::X,
                             Column::Y,      Column::Z,    Column::H, Column::Code};

} // namespace

void ImportPreview::SetLines(std::vector<QString> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    read_.assign(lines_.size(), QString());
    endResetModel();
}

void ImportPreview::SetReading(const PointSet* set) {
    read_.assign(lines_.size(), QString());
    if (set) {
        for (size_t i = 0; i < set->points.size(); ++i) {
            const int64_t line = set->LineOf(i);
            if (line >= static_cast<int64_t>(lines_.size())) break;
            // As the bench shows a point: its name, then its coordinates as read.
            QString text = Utf8(set->Name(i)) + QStringLiteral("   ") +
                           Utf8(vozedu::figure::ShortestText(set->points[i].x)) + QStringLiteral("  ") +
                           Utf8(vozedu::figure::ShortestText(set->points[i].y));
            if (!set->z.empty()) text += QStringLiteral("  ") + Utf8(vozedu::figure::ShortestText(set->z[i]));
            read_[static_cast<size_t>(line)] = text;
        }
    }
    if (!lines_.empty()) emit dataChanged(index(0, Read), index(rowCount() - 1, Read));
}

int ImportPreview::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int ImportPreview::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ImportPreview::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto row = static_cast<size_t>(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case LineNumber: return index.row() + 1;
        case Text: return lines_[row];
        case Read: return read_[row].isEmpty() ? tr("överhoppad") : read_[row];
        }
    }
    if (role == Qt::ForegroundRole && index.column() == Read && read_[row].isEmpty()) return QColor(0xa0, 0x10, 0x10);
    if (role == Qt::TextAlignmentRole && index.column() == LineNumber)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ImportPreview::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case LineNumber: return tr("Rad");
    case Text: return tr("Text i filen");
    case Read: return tr("Läst som namn, koordinater");
    }
    return {};
}

ImportDialog::ImportDialog(const QString& name, std::string text, const ReadOptions& options, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::ImportDialog>()), text_(std::move(text)), base_(options) {
    ui_->setupUi(this);
    ui_->fileName->setText(name);
    for (int c = 0; c < kRoleColumns; ++c) {
        auto* role = new QComboBox(this);
        role->setObjectName(QStringLiteral("role%1").arg(c + 1));
        for (const Column r : kRoles) role->addItem(QString(), static_cast<int>(r));
        ui_->roles->addWidget(role);
        roles_.push_back(role);
        connect(role, &QComboBox::currentIndexChanged, this, &ImportDialog::ReadAgain);
    }
    ui_->roles->addStretch();
    WordRoles();
    // From the dialect to the columns, in the order they are read, then the lines.
    QWidget::setTabOrder(ui_->delimiter, ui_->decimal);
    QWidget::setTabOrder(ui_->decimal, ui_->header);
    QWidget* before = ui_->header;
    for (QComboBox* role : roles_) {
        QWidget::setTabOrder(before, role);
        before = role;
    }
    QWidget::setTabOrder(before, ui_->preview);
    QWidget::setTabOrder(ui_->preview, ui_->buttons);

    // The first lines as the input box shows them; the text has "\n" line ends.
    std::vector<QString> lines;
    std::string_view rest = text_;
    while (!rest.empty() && lines.size() < static_cast<size_t>(kPreviewLines)) {
        const size_t end = rest.find('\n');
        lines.push_back(Utf8(rest.substr(0, end)));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    preview_.SetLines(std::move(lines));
    ui_->preview->setModel(&preview_);
    ui_->preview->horizontalHeader()->setSectionResizeMode(ImportPreview::LineNumber, QHeaderView::ResizeToContents);
    ui_->preview->horizontalHeader()->setSectionResizeMode(ImportPreview::Text, QHeaderView::Interactive);
    ui_->preview->horizontalHeader()->setStretchLastSection(true);
    ui_->preview->horizontalHeader()->resizeSection(ImportPreview::Text, 360);
    ui_->preview->verticalHeader()->setDefaultSectionSize(ui_->preview->fontMetrics().height() + 4);

    SetOptions(options);
    connect(ui_->delimiter, &QComboBox::currentIndexChanged, this, &ImportDialog::ReadAgain);
    connect(ui_->decimal, &QComboBox::currentIndexChanged, this, &ImportDialog::ReadAgain);
    connect(ui_->header, &QCheckBox::toggled, this, &ImportDialog::ReadAgain);
}

ImportDialog::~ImportDialog() {
    // The view goes with the dialog's children, after the model, a member.
    ui_->preview->setModel(nullptr);
}

void ImportDialog::WordRoles() {
    const QString words[] = {QStringLiteral("–"), tr("namn"), QStringLiteral("E"), QStringLiteral("N"),
                             QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("h"),
                             tr("kod")};
    for (QComboBox* role : roles_) {
        for (int i = 0; i < role->count(); ++i) role->setItemText(i, words[i]);
        role->setToolTip(tr("Vad kolumnen är: namn, östlig (E) eller nordlig (N) koordinat, x, y, höjd (z, h), "
                            "kod, eller – för en kolumn som inte läses"));
    }
}

void ImportDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        ui_->retranslateUi(this);
        WordRoles();
        ReadAgain();
    }
    QDialog::changeEvent(event);
}

ReadOptions ImportDialog::Options() const {
    ReadOptions o = base_;
    o.delimiter = static_cast<Delimiter>(ui_->delimiter->currentIndex());
    o.decimal = static_cast<DecimalMark>(ui_->decimal->currentIndex());
    o.columns.clear();
    if (ui_->header->isChecked()) return o;
    for (const QComboBox* role : roles_) o.columns.push_back(static_cast<Column>(role->currentData().toInt()));
    // None read at all: found from the lines.
    while (!o.columns.empty() && o.columns.back() == Column::Ignore) o.columns.pop_back();
    if (o.columns.empty()) return o;
    // The reader reads a line of as many fields as columns; the fields past the last one read
    // are as many as make the first lines read best.
    std::string_view sample = text_;
    for (size_t at = 0, lines = 0; at < text_.size(); ++lines) {
        const size_t end = text_.find('\n', at);
        if (end == std::string::npos || lines == kSampleLines) {
            sample = std::string_view(text_).substr(0, end == std::string::npos || lines < kSampleLines ? text_.size() : at);
            break;
        }
        at = end + 1;
    }
    std::vector<Column> best = o.columns;
    size_t bestRead = 0;
    for (std::vector<Column> columns = o.columns; columns.size() <= static_cast<size_t>(kRoleColumns);
         columns.push_back(Column::Ignore)) {
        ReadOptions tried = o;
        tried.columns = columns;
        try {
            const size_t read = vozedu::points::ReadPoints(sample, tried).points.size();
            if (read > bestRead) {
                bestRead = read;
                best = columns;
            }
        } catch (const vozedu::points::ReadError&) {
            // Not these: the reading with the columns as chosen says why.
        }
    }
    o.columns = std::move(best);
    return o;
}

void ImportDialog::SetOptions(const ReadOptions& options) {
    const QSignalBlocker a(ui_->delimiter), b(ui_->decimal), c(ui_->header);
    ui_->delimiter->setCurrentIndex(static_cast<int>(options.delimiter));
    ui_->decimal->setCurrentIndex(static_cast<int>(options.decimal));
    ui_->header->setChecked(false);
    for (size_t c = 0; c < roles_.size(); ++c) {
        const QSignalBlocker d(roles_[c]);
        const Column role = c < options.columns.size() ? options.columns[c] : Column::Ignore;
        roles_[c]->setCurrentIndex(std::max(0, roles_[c]->findData(static_cast<int>(role))));
    }
    ReadAgain();
}

void ImportDialog::ReadAgain() {
    for (QComboBox* role : roles_) role->setEnabled(!ui_->header->isChecked());
    try {
        reading_ = vozedu::points::ReadPoints(text_, Options());
        problem_.clear();
    } catch (const vozedu::points::ReadError& e) {
        // Choices that contradict each other or the file: said, and nothing read.
        reading_.reset();
        problem_ = e.what();
    }
    preview_.SetReading(reading_ ? &*reading_ : nullptr);
    ui_->result->setText(Result());
    ui_->buttons->button(QDialogButtonBox::Ok)->setEnabled(reading_ && reading_->points.size() >= 3);
}

QString ImportDialog::Result() const {
    if (!reading_) return tr("Valen ger ingen läsning av filen: %1").arg(Utf8(problem_));
    QString text = tr("%1 punkter lästa, %2 rader överhoppade")
                       .arg(reading_->points.size())
                       .arg(reading_->skippedLines);
    if (const std::vector<int64_t> first = reading_->SkippedLineNumbers(1); !first.empty()) {
        text += QStringLiteral("; ") + tr("första överhoppade, rad %1: %2").arg(first.front()).arg(Utf8(reading_->firstSkipped));
    }
    if (reading_->points.size() < 3) text += QStringLiteral(". ") + tr("Minst tre punkter behövs.");
    return text;
}
