#include "RowList.h"

#include <QKeyEvent>
#include <algorithm>
#include <limits>

#include "Fonts.h"

RowModel::RowModel(QObject* parent) : QAbstractListModel(parent) {}

int RowModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(std::min<std::size_t>(committed_, std::numeric_limits<int>::max()));
}

void RowModel::Stage(std::string_view row) { spans_.push_back(Store(row)); }

void RowModel::Commit() {
    if (committed_ == spans_.size()) return;
    beginInsertRows(QModelIndex(), static_cast<int>(committed_), static_cast<int>(spans_.size() - 1));
    committed_ = spans_.size();
    endInsertRows();
}

QVariant RowModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= committed_) {
        return {};
    }
    const std::string_view row = Row(static_cast<std::size_t>(index.row()));
    return QString::fromLatin1(row.data(), static_cast<qsizetype>(row.size()));
}

std::string_view RowModel::Row(std::size_t index) const {
    if (index >= committed_) return {};
    const Span& span = spans_[index];
    return std::string_view(buffer_).substr(span.start, span.length);
}

RowModel::Span RowModel::Store(std::string_view row) {
    const std::size_t length = std::min<std::size_t>(row.size(), std::numeric_limits<std::uint32_t>::max());
    const Span span{buffer_.size(), static_cast<std::uint32_t>(length)};
    buffer_.append(row.data(), length);
    return span;
}

void RowModel::Append(std::string_view row) {
    Commit();
    const int at = rowCount();
    beginInsertRows(QModelIndex(), at, at);
    spans_.push_back(Store(row));
    committed_ = spans_.size();
    endInsertRows();
}

void RowModel::AppendBatch(const std::vector<std::string>& rows) {
    Commit();
    if (rows.empty()) return;
    std::size_t bytes = 0;
    for (const auto& row : rows) bytes += row.size();
    buffer_.reserve(buffer_.size() + bytes);
    spans_.reserve(spans_.size() + rows.size());
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    for (const auto& row : rows) spans_.push_back(Store(row));
    committed_ = spans_.size();
    endInsertRows();
}

void RowModel::Insert(std::size_t index, std::string_view row) {
    Commit();
    index = std::min(index, spans_.size());
    beginInsertRows(QModelIndex(), static_cast<int>(index), static_cast<int>(index));
    spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(index), Store(row));
    committed_ = spans_.size();
    endInsertRows();
}

void RowModel::Remove(std::size_t index) {
    Commit();
    if (index >= spans_.size()) return;
    beginRemoveRows(QModelIndex(), static_cast<int>(index), static_cast<int>(index));
    garbage_ += spans_[index].length;
    spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(index));
    committed_ = spans_.size();
    endRemoveRows();
    CompactIfWasteful();
}

void RowModel::Clear() {
    beginResetModel();
    buffer_.clear();
    buffer_.shrink_to_fit();
    spans_.clear();
    spans_.shrink_to_fit();
    garbage_ = 0;
    committed_ = 0;
    endResetModel();
}

// Removed and replaced rows leave their bytes behind; rewrite once they outweigh the live ones.
void RowModel::CompactIfWasteful() {
    if (garbage_ < 4096 || garbage_ * 2 < buffer_.size()) return;
    std::string compacted;
    compacted.reserve(buffer_.size() - garbage_);
    for (Span& span : spans_) {
        const std::uint64_t start = compacted.size();
        compacted.append(buffer_, span.start, span.length);
        span.start = start;
    }
    buffer_.swap(compacted);
    garbage_ = 0;
}

RowList::RowList(QWidget* parent, double fontPointSize) : QListView(parent), model_(this) {
    setModel(&model_);
    setUniformItemSizes(true);
    setFont(fonts::ListFont(fontPointSize));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLayoutMode(QListView::SinglePass);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { emit Click(index.row()); });
    connect(this, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { emit DoubleClick(index.row()); });
}

void RowList::AddItem(std::string_view row) { model_.Append(row); }

void RowList::AddItems(const std::vector<std::string>& rows) { model_.AppendBatch(rows); }

void RowList::InsertItem(int index, std::string_view row) {
    model_.Insert(index < 0 ? model_.Count() : static_cast<std::size_t>(index), row);
}

void RowList::RemoveItem(int index) {
    if (index >= 0) model_.Remove(static_cast<std::size_t>(index));
}

void RowList::Clear() { model_.Clear(); }

int RowList::ListCount() const { return static_cast<int>(model_.Count()); }

std::string RowList::List(int index) const {
    if (index < 0) return {};
    return std::string(model_.Row(static_cast<std::size_t>(index)));
}

int RowList::ListIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void RowList::SetListIndex(int index) {
    if (index < 0 || index >= ListCount()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex target = model_.index(index);
    setCurrentIndex(target);
    selectionModel()->select(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
}

bool RowList::Selected(int index) const {
    if (index < 0 || index >= ListCount()) return false;
    return selectionModel()->isSelected(model_.index(index));
}

void RowList::SetSelected(int index, bool selected) {
    if (index < 0 || index >= ListCount()) return;
    selectionModel()->select(model_.index(index),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void RowList::SetMultiSelect(bool extended) {
    setSelectionMode(extended ? QAbstractItemView::ExtendedSelection
                              : QAbstractItemView::SingleSelection);
}

std::vector<int> RowList::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Moving through the rows with the keyboard chooses a row just like a click does.
void RowList::keyPressEvent(QKeyEvent* event) {
    const int before = currentIndex().row();
    QListView::keyPressEvent(event);
    const int after = currentIndex().row();
    if (after != before && after >= 0) emit Click(after);
}

RowList::Filler::Filler(RowList& list) : list_(list) {}

void RowList::Filler::Pump() {
    if (!pump_.Due()) return;
    if (show_.Due()) {
        Flush();
        show_.Restart();
    }
    pump_.Run();
}
