/*
 * Shows a BenchState's points to Qt views as a five-column table model that keeps only a reference
 * to the state and reads every value from it each time a view asks. Follow turns the state's
 * changes into model signals. New points reset the model; any other change repaints the residual
 * and used columns. setData is the only way back into the state: ticking or unticking the Used box
 * calls SetLeftOut. BenchSort compares rows through SortKey, so a sorted column orders by number
 * and not by the text shown.
 */
#include "app/BenchTable.h"
#include "app/utf8.h"

#include <QBrush>
#include <QColor>

#include <cmath>

#include "figure/figure.h"

using vozedu::bench::BenchState;

namespace {

using vozedu::app::Utf8;

// The shortest text that ShortestText gives for v, as a QString; it is the residual writer until
// SetResidualWriter replaces it, and it is always the tooltip of numeric cells.
QString Full(double v) { return Utf8(vozedu::figure::ShortestText(v)); }

} // namespace

// residual_ starts as Full, so residuals are written in full until another writer is set.
BenchTable::BenchTable(BenchState& state, QObject* parent)
    : QAbstractTableModel(parent), state_(state), residual_(Full) {}

void BenchTable::Follow(BenchState::Change change) {
    // New points may change the row count, so the model is reset; nothing goes between begin and
    // end because the rows are read live from the state.
    if (change == BenchState::Change::Points) {
        beginResetModel();
        endResetModel();
    } else if (rowCount() > 0) {
        // The guard avoids index(-1, Used) on an empty table; the range spans the Residual and
        // Used columns only.
        emit dataChanged(index(0, Residual), index(rowCount() - 1, Used));
    }
    // A filtered fit's residuals are of the filtered profile, as the header says.
    if (change == BenchState::Change::Result) emit headerDataChanged(Qt::Horizontal, Residual, Residual);
}

double BenchTable::SortKey(int row, int column) const {
    const auto i = static_cast<std::size_t>(row);
    switch (column) {
    case X: return state_.Points().points[i].x;
    case Y: return state_.Points().points[i].y;
    // For example, residuals -0.3, 0.1 and NaN give the keys 0.3, 0.1 and -1, so the missing one
    // sorts below every real magnitude.
    case Residual: {
        // The largest first when sorted down; a point without a residual last.
        const double e = std::abs(state_.ResidualOf(i));
        return std::isfinite(e) ? e : -1;
    }
    // Ascending order puts the points that are left out before the points that are used.
    case Used: return state_.Used(i) ? 1 : 0;
    // Name, and any other column, sorts by row, which is input order.
    default: return row;
    }
}

int BenchTable::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child of a cell, and a flat table has none.
    return parent.isValid() ? 0 : static_cast<int>(state_.Count());
}

int BenchTable::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant BenchTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto i = static_cast<std::size_t>(index.row());
    const int column = index.column();
    // This is only evaluated for the X, Y and Residual columns. Every other column gives the
    // residual, which is why Name and Used are handled first.
    const auto value = [&]() -> double {
        return column == X ? state_.Points().points[i].x
               : column == Y ? state_.Points().points[i].y
                             : state_.ResidualOf(i);
    };
    switch (role) {
    case Qt::DisplayRole:
        if (column == Name) return Utf8(state_.Name(i));
        if (column == Used) return {};
        // A point without a finite residual shows a dash and gets no tooltip.
        if (column == Residual && !std::isfinite(value())) return QStringLiteral("–");
        // Residuals go through the replaceable writer; coordinates go through the state's Digits.
        return column == Residual ? residual_(value()) : Utf8(state_.Digits().Coordinate(value()));
    case Qt::ToolTipRole:
        if (column == X || column == Y || (column == Residual && std::isfinite(value()))) return Full(value());
        // Only points that the distance left out explain their unticked box.
        if (column == Used && state_.LeftOutByDistance(i)) return tr("Längre från cirkeln än avvikargränsen");
        return {};
    case Qt::CheckStateRole:
        if (column == Used) return state_.Used(i) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        // The grey applies to every column of such a row.
        if (state_.LeftOutByDistance(i)) return QBrush(QColor(0x90, 0x90, 0x90));
        return {};
    case Qt::TextAlignmentRole:
        if (column == X || column == Y || column == Residual) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

QVariant BenchTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case Name: return tr("Punkt");
        // Points on EN axes label their columns E and N; all others use x and y.
        case X: return state_.Points().axes == vozedu::points::Axes::EN ? QStringLiteral("E") : QStringLiteral("x");
        case Y: return state_.Points().axes == vozedu::points::Axes::EN ? QStringLiteral("N") : QStringLiteral("y");
        case Residual: return Filtered() ? tr("Avvikelse, filtrerad") : tr("Avvikelse");
        case Used: return tr("med");
        default: return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case Name: return tr("Radnumret i indata");
        case Residual:
            return Filtered() ? tr("Den filtrerade profilens avstånd till centrum minus radien, för de punkter metoden "
                                   "anpassade; för punkter utanför anpassningen de uppmätta. Sorteras efter storlek")
                              : tr("Avståndet till centrum minus radien; sorteras efter storlek");
        case Used: return tr("Med i anpassningen");
        default: return {};
        }
    }
    return {};
}

Qt::ItemFlags BenchTable::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A point the distance left out comes back by a change of the distance, not by a tick.
    if (index.isValid() && index.column() == Used && !state_.LeftOutByDistance(static_cast<std::size_t>(index.row()))) {
        f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

// True only when a fit exists and that fit was filtered.
bool BenchTable::Filtered() const { return state_.Fit() && state_.Fit()->filter; }

bool BenchTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != Used || role != Qt::CheckStateRole) return false;
    const auto i = static_cast<std::size_t>(index.row());
    // This repeats the flags rule for callers that call setData directly.
    if (state_.LeftOutByDistance(i)) return false;
    // Any value other than Checked, partial included, leaves the point out.
    state_.SetLeftOut(i, value.toInt() != Qt::Checked);
    emit dataChanged(index, index);
    return true;
}

bool BenchSort::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // The source model must be a BenchTable, since SortKey is reached through this cast.
    const auto* table = static_cast<const BenchTable*>(sourceModel());
    const double a = table->SortKey(left.row(), left.column()), b = table->SortKey(right.row(), right.column());
    // Equal keys fall back to source row, so ties keep input order: two unticked points in rows 2
    // and 5 sort 2 before 5.
    return a < b || (a == b && left.row() < right.row());
}
