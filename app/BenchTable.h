#pragma once
// The bench's points as a table: name, x, y, residual and whether the fit uses the point. A
// tick leaves a point out or brings it back; points the outlier distance left out are unticked
// and grey. Sorted through BenchSort, which compares the numbers themselves.

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <functional>

#include "app/bench_state.h"

class BenchTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, X, Y, Residual, Used, ColumnCount };

    // How a residual is written in the table; the full value is the tooltip. Coordinates are
    // written in full, as typed.
    using Writer = std::function<QString(double)>;
    BenchTable(vozedu::bench::BenchState& state, QObject* parent = nullptr);
    void SetResidualWriter(Writer residual) { residual_ = std::move(residual); }

    // What the state's change means for the rows: new points reset them, a fit changes the
    // residual and used columns.
    void Follow(vozedu::bench::BenchState::Change change);
    // The value a column sorts by: names in input order, residuals by size.
    double SortKey(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    bool Filtered() const;

    vozedu::bench::BenchState& state_;
    Writer residual_;
};

class BenchSort : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
