/*
 * Holds a list's rows as bytes in one buffer (RowModel) and shows them in an item view (RowList)
 * built for millions of rows of one height. Each row is a packed span in a RowIndex: a start and
 * length in the buffer, or a key that the writer callbacks turn into text when the row is read.
 * Rows are staged and then made visible in batches by Commit, which sends one insert signal.
 * Filter keeps a list of shown full indices that every shown-row lookup goes through. The view
 * computes row geometry in 64-bit from one measured row height, and searches rows itself,
 * splitting long lists among threads.
 */
#include "RowList.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <thread>

#include "CommandLabel.h"
#include "Fonts.h"
#include "Messages.h"
#include "PrintJob.h"

RowModel::RowModel(QObject* parent) : QAbstractListModel(parent) {}

int RowModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // The row count is capped at int's maximum, Qt's row type.
    return static_cast<int>(std::min<std::size_t>(committed_, std::numeric_limits<int>::max()));
}

void RowModel::PushSpan(std::size_t start, std::size_t length) {
    // The span must be the last bytes of buffer_: resizing to start + kMaxRow drops whatever
    // follows the first kMaxRow bytes.
    if (length > kMaxRow) {
        buffer_.resize(start + kMaxRow);
        length = kMaxRow;
    }
    spans_.push_back(Span::Of(start, length).word);
    widestStored_ = std::max(widestStored_, length);
    // The per-row data and, under a filter, the shown list grow with each staged row, so a staged
    // row is shown whatever the filter kept; it stays invisible until Commit.
    if (data_) data_->Resize(spans_.size());
    if (filtered_) shown_.push_back(static_cast<std::uint32_t>(spans_.size() - 1));
}

void RowModel::Stage(std::string_view row) {
    const std::size_t start = buffer_.size();
    const std::size_t length = std::min(row.size(), kMaxRow);
    buffer_.append(row.data(), length);
    PushSpan(start, length);
}

void RowModel::StageOnDemand(std::uint64_t key) {
    // A row written on demand keeps the key's low 40 bits as its start and kBuiltMark as its
    // length; no text is stored until it is read or StoreOnDemandRows runs.
    spans_.push_back(Span::Of(key & ((std::uint64_t{1} << 40) - 1), kBuiltMark).word);
    ++built_;
    if (data_) data_->Resize(spans_.size());
    if (filtered_) shown_.push_back(static_cast<std::uint32_t>(spans_.size() - 1));
}

void RowModel::StoreOnDemandRows() {
    if (built_ == 0) return;
    std::string text;
    // ForEach spells the whole index out, and each built word is rewritten into a stored span
    // pointing at the text just appended.
    spans_.ForEach([&](RowIndex::Word& word) {
        const Span span{word};
        if (!span.Built()) return;
        text.clear();
        if (writer_) writer_(span.Start(), text);
        const std::size_t start = buffer_.size();
        const std::size_t length = std::min(text.size(), kMaxRow);
        buffer_.append(text, 0, length);
        word = Span::Of(start, length).word;
        widestStored_ = std::max(widestStored_, length);
    });
    built_ = 0;
}

void RowModel::StageShared(std::string_view row) {
    // Up to eight earlier texts are compared byte for byte; a match points the new row at the same
    // bytes, so one copy serves many rows and nothing is appended.
    for (const Span span : shared_) {
        if (std::string_view(buffer_).substr(span.Start(), span.Length()) == row) {
            PushSpan(span.Start(), span.Length());
            return;
        }
    }
    Stage(row);
    // A few texts recur in a report; comparing against more would cost more than it keeps.
    if (shared_.size() < 8) shared_.push_back(Span{spans_.back()});
}

void RowModel::Reserve(std::size_t rows, std::size_t bytes) {
    spans_.reserve(rows);
    buffer_.reserve(buffer_.size() + bytes);
    if (data_) data_->Reserve(spans_.size() + rows);
}

void RowModel::Commit() {
    const std::size_t shown = filtered_ ? shown_.size() : spans_.size();
    // Staged rows become model rows here under one insert signal; for example, with 100 committed
    // and 50 staged, rows 100 to 149 are announced.
    if (committed_ == shown) return;
    beginInsertRows(QModelIndex(), static_cast<int>(committed_), static_cast<int>(shown - 1));
    committed_ = shown;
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

std::string_view RowModel::Row(std::size_t shown) const {
    // Only committed rows are readable by shown index; a staged row gives an empty view.
    if (shown >= committed_) return {};
    return FullRow(FullIndex(shown));
}

std::string_view RowModel::FullRow(std::size_t index) const {
    if (index >= spans_.size()) return {};
    const Span span = Span::At(spans_, index);
    if (span.Built()) {
        // Built rows are written into a small ring of strings, so a returned view lasts until that
        // many more built rows are read; a view into buffer_ may move with the buffer's next
        // growth.
        std::string& out = written_[nextWritten_++ % std::size(written_)];
        out.clear();
        if (writer_) writer_(span.Start(), out);
        return out;
    }
    return std::string_view(buffer_).substr(span.Start(), span.Length());
}

std::size_t RowModel::MemoryBytes() const {
    // The row index's room past its rows may be address space alone (a list filled while
    // its reply arrives): what its rows take is counted.
    return buffer_.capacity() + spans_.MemoryBytes() + shown_.capacity() * sizeof(std::uint32_t);
}

void RowModel::Append(std::string_view row) {
    // Committing first announces any rows already staged, so this row's insert signal follows
    // theirs.
    Commit();
    Stage(row);
    Commit();
}

void RowModel::AppendBatch(const std::vector<std::string>& rows) {
    Commit();
    if (rows.empty()) return;
    std::size_t bytes = 0;
    for (const auto& row : rows) bytes += row.size();
    // One reservation covers the whole batch: the rows' count and their total bytes.
    Reserve(rows.size(), bytes);
    for (const auto& row : rows) Stage(row);
    Commit();
}

void RowModel::Insert(std::size_t shown, std::string_view row) {
    Commit();
    shown = std::min(shown, committed_);
    // The new row goes before the shown row it displaces (or after the last row).
    const std::size_t full = shown < committed_ ? FullIndex(shown) : spans_.size();
    beginInsertRows(QModelIndex(), static_cast<int>(shown), static_cast<int>(shown));
    const std::size_t start = buffer_.size();
    const std::size_t length = std::min(row.size(), kMaxRow);
    buffer_.append(row.data(), length);
    // The text is appended at the buffer's end whatever the row's position; spans_.insert spells
    // the index out.
    spans_.insert(full, Span::Of(start, length).word);
    widestStored_ = std::max(widestStored_, length);
    if (data_) data_->InsertDefault(full);
    if (filtered_) {
        // Full indices at or past the new row move up one before the new entry is placed at its
        // shown position, so the new entry is not shifted itself.
        for (std::uint32_t& index : shown_) {
            if (index >= full) ++index;
        }
        shown_.insert(shown_.begin() + static_cast<std::ptrdiff_t>(shown),
                      static_cast<std::uint32_t>(full));
    }
    ++committed_;
    endInsertRows();
}

void RowModel::Remove(std::size_t shown) {
    Commit();
    if (shown >= committed_) return;
    const std::size_t full = FullIndex(shown);
    beginRemoveRows(QModelIndex(), static_cast<int>(shown), static_cast<int>(shown));
    const Span span = Span::At(spans_, full);
    // The row's stored bytes stay in the buffer as garbage until CompactIfWasteful rewrites it.
    garbage_ += StoredLength(span);
    if (span.Built()) --built_;
    spans_.erase(full);
    if (data_) data_->Erase(full);
    if (filtered_) {
        shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(shown));
        // Entries past the removed full index move down one, so shown_ keeps pointing at the same
        // rows.
        for (std::uint32_t& index : shown_) {
            if (index > full) --index;
        }
    }
    --committed_;
    endRemoveRows();
    CompactIfWasteful();
}

void RowModel::Clear() {
    // Besides emptying, the buffer and shown list are asked to give their memory back and the
    // filter is dropped.
    beginResetModel();
    buffer_.clear();
    buffer_.shrink_to_fit();
    spans_.clear();
    shared_.clear();
    built_ = 0;
    widestStored_ = 0;
    if (data_) data_->Clear();
    filtered_ = false;
    shown_.clear();
    shown_.shrink_to_fit();
    garbage_ = 0;
    committed_ = 0;
    endResetModel();
}

void RowModel::Filter(const std::function<bool(std::string_view, std::size_t)>& keep) {
    beginResetModel();
    shown_.clear();
    // Every row, committed or only staged, is tested, built rows by their written text; the kept
    // count becomes the committed count in one reset.
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        if (keep(FullRow(i), i)) shown_.push_back(static_cast<std::uint32_t>(i));
    }
    shown_.shrink_to_fit();
    filtered_ = true;
    committed_ = shown_.size();
    endResetModel();
}

void RowModel::ShowAll() {
    beginResetModel();
    filtered_ = false;
    shown_.clear();
    shown_.shrink_to_fit();
    // Showing all rows commits every staged row as well.
    committed_ = spans_.size();
    endResetModel();
}

// Removed and replaced rows leave their bytes behind; rewrite once they outweigh the live ones.
void RowModel::CompactIfWasteful() {
    // Compaction needs at least 4096 garbage bytes and half the buffer: 5000 garbage in a
    // 10000-byte buffer compacts, 4999 does not.
    if (garbage_ < 4096 || garbage_ * 2 < buffer_.size()) return;
    // Shared texts are counted as garbage when one of their rows goes: size by the live rows.
    std::size_t live = 0;
    spans_.ForEach([&](RowIndex::Word& word) { live += StoredLength(Span{word}); });
    std::string compacted;
    compacted.reserve(live);
    shared_.clear();
    // Each stored row gets its own copy, shared texts included, which is why shared_ is emptied:
    // its spans point into the old buffer. Built rows keep their keys.
    spans_.ForEach([&](RowIndex::Word& word) {
        const Span span{word};
        if (span.Built()) return;
        const std::uint64_t start = compacted.size();
        compacted.append(buffer_, span.Start(), span.Length());
        word = Span::Of(start, span.Length()).word;
    });
    buffer_.swap(compacted);
    garbage_ = 0;
}

RowList::RowList(QWidget* parent, double fontPointSize) : QAbstractItemView(parent), model_(this) {
    setModel(&model_);
    setFont(fonts::ListFont(fontPointSize));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit Click(index.row()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit DoubleClick(index.row()); });
    // Removed rows and a reset change the height of the rows: the scroll bars follow.
    connect(&model_, &QAbstractItemModel::rowsRemoved, this,
            [this] { scheduleDelayedItemsLayout(); });
    connect(&model_, &QAbstractItemModel::modelReset, this,
            [this] { scheduleDelayedItemsLayout(); });
}

int RowList::RowHeight() const {
    // Measured once and cached until a font or style change zeroes it; kept at least 1 because
    // RowAtY and moveCursor divide by it.
    if (rowHeight_ <= 0) {
        // The height the item delegate gives a line of text in the list's font, as a list view
        // of uniform rows measures it.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.text = QStringLiteral("Xg");
        option.features |= QStyleOptionViewItem::HasDisplay;
        const QWidget* widget = this;
        rowHeight_ = std::max(
            1,
            style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), widget).height());
    }
    return rowHeight_;
}

int RowList::RowsWidth() const {
    const QFontMetrics metrics(font());
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    // The width is the widest row's byte count times a digit's advance, with characters capped at
    // 100000 to bound the int product.
    const auto characters = static_cast<int>(std::min<std::size_t>(model_.Widest(), 100000));
    return characters * metrics.horizontalAdvance(QLatin1Char('0')) + margin;
}

qint64 RowList::RowAtY(int y) const {
    // 64-bit, so offset plus y cannot wrap; a point above the first row gives -1.
    const qint64 top = static_cast<qint64>(y) + verticalOffset();
    return top < 0 ? -1 : top / RowHeight();
}

QRect RowList::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != &model_ ||
        static_cast<std::size_t>(index.row()) >= model_.Count())
        return {};
    const int height = RowHeight();
    // Row 200,000,000 at 20 px lies 4,000,000,000 px down, past int; the clamp puts it at 2^29 px,
    // still out of the viewport.
    const qint64 top = static_cast<qint64>(index.row()) * height - verticalOffset();
    // Far out of sight a row's place need not be exact, only out of the viewport.
    const int y = static_cast<int>(std::clamp<qint64>(top, -(1 << 29), 1 << 29));
    // The rect is at least the viewport's width, so a short row's selection fills the line.
    return {-horizontalOffset(), y, std::max(RowsWidth(), viewport()->width()), height};
}

void RowList::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= model_.Count()) return;
    // Laying out first brings the scroll bar's maximum up to date with rows just added, so the
    // clamp below does not stop short.
    executeDelayedItemsLayout();
    const int height = RowHeight();
    const qint64 top = static_cast<qint64>(index.row()) * height;
    const int room = viewport()->height();
    const qint64 value = verticalScrollBar()->value();
    qint64 wanted = value;
    switch (hint) {
        case PositionAtTop:
            wanted = top;
            break;
        case PositionAtBottom:
            wanted = top + height - room;
            break;
        case PositionAtCenter:
            wanted = top - (room - height) / 2;
            break;
        case EnsureVisible:
            // With height 20, viewport 200, scrolled to 0 and row 15, top 300 ends below 200, so
            // the value becomes 300 + 20 - 200 = 120.
            if (top < value) {
                wanted = top;
            } else if (top + height > value + room) {
                wanted = top + height - room;
            }
            break;
    }
    verticalScrollBar()->setValue(static_cast<int>(
        std::clamp<qint64>(wanted, 0, std::max(0, verticalScrollBar()->maximum()))));
}

// Left to the event loop, the scroll bars of a fill come one turn after the other: the rows are
// painted at full width, then again as the bars take their room.
void RowList::SettleLayout() {
    executeDelayedItemsLayout();
    // The scroll area shows or hides its bars on a queued call after their ranges change; made
    // now, the later one finds nothing to do.
    static const int showOrHide =
        QAbstractScrollArea::staticMetaObject.indexOfMethod("_q_showOrHideScrollBars()");
    // The slot is looked up by name once; if it is not found (index -1), only the layout is done.
    if (showOrHide >= 0 && isVisible())
        QAbstractScrollArea::staticMetaObject.method(showOrHide).invoke(this, Qt::DirectConnection);
}

QModelIndex RowList::indexAt(const QPoint& point) const {
    const qint64 row = RowAtY(point.y());
    if (row < 0 || static_cast<std::size_t>(row) >= model_.Count()) return {};
    return model_.index(static_cast<int>(row));
}

QModelIndex RowList::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = ListCount();
    if (count == 0) return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return model_.index(0);
    // A page is as many whole rows as the viewport holds, at least one.
    const int page = std::max(1, viewport()->height() / RowHeight());
    int row = current.row();
    switch (action) {
        case MoveUp:
        case MovePrevious:
            --row;
            break;
        case MoveDown:
        case MoveNext:
            ++row;
            break;
        case MovePageUp:
            row -= page;
            break;
        case MovePageDown:
            row += page;
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = count - 1;
            break;
        case MoveLeft:
        case MoveRight:
            break;
    }
    return model_.index(std::clamp(row, 0, count - 1));
}

int RowList::horizontalOffset() const { return horizontalScrollBar()->value(); }

int RowList::verticalOffset() const { return verticalScrollBar()->value(); }

bool RowList::isIndexHidden(const QModelIndex&) const { return false; }

void RowList::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const qint64 count = ListCount();
    if (count == 0) return;
    const QRect area = rect.normalized();
    // Rubber-band and shift selection take the rows from the rect's top to its bottom as one
    // range, clamped to the list.
    const qint64 first = std::clamp<qint64>(RowAtY(area.top()), 0, count - 1);
    const qint64 last = std::clamp<qint64>(RowAtY(area.bottom()), 0, count - 1);
    const QItemSelection selection(model_.index(static_cast<int>(first)),
                                   model_.index(static_cast<int>(last)));
    selectionModel()->select(selection, command);
}

QRegion RowList::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const QRect room = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid()) continue;
        const QRect top = visualRect(model_.index(range.top()));
        const QRect bottom = visualRect(model_.index(range.bottom()));
        // A range covers every row between its first and last, so the union of their rects,
        // clipped to the viewport, bounds it; clamped rects of far rows still clip correctly.
        region += top.united(bottom).intersected(room);
    }
    return region;
}

void RowList::updateGeometries() {
    const int height = RowHeight();
    const qint64 rows = static_cast<qint64>(model_.Count()) * height;
    const int room = viewport()->height();
    verticalScrollBar()->setSingleStep(height);
    verticalScrollBar()->setPageStep(room);
    // The range is the rows' total height less the viewport, clamped to int.
    verticalScrollBar()->setRange(
        0, static_cast<int>(std::clamp<qint64>(rows - room, 0, std::numeric_limits<int>::max())));
    const int width = RowsWidth();
    horizontalScrollBar()->setSingleStep(
        std::max(1, QFontMetrics(font()).horizontalAdvance(QLatin1Char('0'))));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    QAbstractItemView::updateGeometries();
}

void RowList::rowsInserted(const QModelIndex& parent, int start, int end) {
    scheduleDelayedItemsLayout();
    QAbstractItemView::rowsInserted(parent, start, end);
}

void RowList::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    scheduleDelayedItemsLayout();
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void RowList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Zeroing the cached height makes RowHeight measure again with the new font or style.
        rowHeight_ = 0;
        scheduleDelayedItemsLayout();
    }
    QAbstractItemView::changeEvent(event);
}

void RowList::paintEvent(QPaintEvent* event) {
    const qint64 count = ListCount();
    if (count == 0) return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State base = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QRect area = event->rect();
    // Only rows meeting the damaged rect are painted, so a paint costs the visible rows whatever
    // the list's length.
    const qint64 first = std::max<qint64>(0, RowAtY(area.top()));
    const qint64 last = std::min<qint64>(count - 1, RowAtY(area.bottom()));
    const std::size_t widest = model_.Widest();
    for (qint64 row = first; row <= last; ++row) {
        const QModelIndex index = model_.index(static_cast<int>(row));
        option.rect = visualRect(index);
        option.state = base;
        if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
        if (focus && index == current) option.state |= QStyle::State_HasFocus;
        itemDelegate()->paint(&painter, option, index);
        // Each painted row's length goes to SeeWrittenWidth; if Widest grew meanwhile, the queued
        // updateGeometries below widens the horizontal range after this paint.
        model_.SeeWrittenWidth(model_.Row(static_cast<std::size_t>(row)).size());
    }
    // A row wider than the window said: the scroll bar takes it in after this paint.
    if (model_.Widest() > widest)
        QMetaObject::invokeMethod(
            this, [this] { updateGeometries(); }, Qt::QueuedConnection);
}

void RowList::AddItem(std::string_view row) { model_.Append(row); }

void RowList::AddItems(const std::vector<std::string>& rows) { model_.AppendBatch(rows); }

void RowList::InsertItem(int index, std::string_view row) {
    // A negative index appends; an index past the end is clamped by the model, so it appends as
    // well.
    model_.Insert(index < 0 ? model_.Count() : static_cast<std::size_t>(index), row);
}

void RowList::RemoveItem(int index) {
    if (index >= 0) model_.Remove(static_cast<std::size_t>(index));
}

void RowList::Clear() { model_.Clear(); }

int RowList::ListCount() const { return static_cast<int>(model_.Count()); }

std::string RowList::List(int index) const { return std::string(ListView(index)); }

std::string_view RowList::ListView(int index) const {
    if (index < 0) return {};
    return model_.Row(static_cast<std::size_t>(index));
}

void RowList::Filter(const std::function<bool(std::string_view row)>& keep) {
    model_.Filter([&keep](std::string_view row, std::size_t) { return keep(row); });
}

void RowList::ShowAll() { model_.ShowAll(); }

std::string_view RowList::FullRow(int index) const {
    if (index < 0) return {};
    return model_.FullRow(static_cast<std::size_t>(index));
}

int RowList::ListIndex() const {
    const QModelIndex current = currentIndex();
    // A current row that is not selected does not count, so -1 is returned.
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void RowList::SetListIndex(int index) {
    // An index outside the list clears both the selection and the current row.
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
    selectionModel()->select(model_.index(index), selected ? QItemSelectionModel::Select
                                                           : QItemSelectionModel::Deselect);
}

void RowList::SetMultiSelect(bool extended) {
    setSelectionMode(extended ? QAbstractItemView::ExtendedSelection
                              : QAbstractItemView::SingleSelection);
}

std::vector<int> RowList::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    // Sorted into row order, which selectedIndexes does not promise.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Moving through the rows with the keyboard chooses a row just like a click does.
void RowList::keyPressEvent(QKeyEvent* event) {
    // The Copy, Find and Find Next keys run the same commands as the context menu's entries.
    if (event->matches(QKeySequence::Copy)) {
        CopyRows();
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        AskAndFind();
        return;
    }
    if (event->matches(QKeySequence::FindNext)) {
        FindAgain();
        return;
    }
    // Shift+F10 opens the context menu as the Menu key does, at the current row when it shows.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QRect area = viewport()->rect();
        const QRect current = visualRect(currentIndex());
        // The menu opens at the current row's centre when that lies in the viewport, otherwise at
        // the viewport's centre.
        const QPoint at = currentIndex().isValid() && area.contains(current.center())
                              ? current.center()
                              : area.center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
        contextMenuEvent(&menuEvent);
        return;
    }
    // Enter and Space choose the current row as a click does; the arrow, Page and Home/End
    // keys only move through the rows, so a window's click (a recall, a question) waits for
    // the user's choice.
    const int key = event->key();
    const bool choose = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    // The keypad flag is dropped, so the keypad's Enter counts as Enter with no modifier.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (choose && mods == Qt::NoModifier && currentIndex().isValid()) {
        const QModelIndex current = currentIndex();
        // The current row is selected first (replacing the selection in single mode, added in
        // multi-select), so ListIndex reports it to the Click handler.
        if (!selectionModel()->isSelected(current)) {
            selectionModel()->select(current, selectionMode() == SingleSelection
                                                  ? QItemSelectionModel::ClearAndSelect
                                                  : QItemSelectionModel::Select);
        }
        event->accept();
        emit Click(current.row());
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

// Qt's own search asks the model for every row as a QString until one matches: a second per
// key on a million rows. This one reads the rows as Find does, with the same rules: letters
// typed in quick succession extend the text, a repeated letter steps to the next row starting
// with it, the search goes round to the top, case is ignored.
void RowList::keyboardSearch(const QString& search) {
    const std::size_t count = model_.Count();
    if (count == 0) return;
    const QModelIndex current = currentIndex();
    std::size_t start = current.isValid() ? static_cast<std::size_t>(current.row()) : 0;
    bool skipRow = false;
    const bool timed = typedSince_.isValid();
    // restart returns the time since the previous key and starts timing this one.
    const qint64 elapsed = timed ? typedSince_.restart() : 0;
    if (!timed) typedSince_.start();
    const std::string typed = search.toLatin1().toStdString();
    // On the first key or after a pause past the keyboard interval, typed_ starts over from the
    // row after the current one. Example: at row 5, "b" searches from row 6 and lands on, say, row
    // 9; "r" typed quickly searches "br" from row 9 itself.
    if (typed.empty() || !timed || elapsed > QApplication::keyboardInputInterval()) {
        typed_ = typed;
        skipRow = current.isValid();
    } else {
        typed_ += typed;
    }
    if (typed_.empty()) return;
    // A repeated letter such as "bbb" looks for "b" again from the next row, stepping through the
    // rows starting with it.
    const bool sameKey =
        typed_.size() > 1 &&
        std::all_of(typed_.begin(), typed_.end(), [this](char c) { return c == typed_.back(); });
    if (sameKey) skipRow = true;
    // Stepping past the last row wraps to row 0.
    if (skipRow) start = start + 1 < count ? start + 1 : 0;
    const std::string_view wanted =
        sameKey ? std::string_view(typed_).substr(typed_.size() - 1) : std::string_view(typed_);
    // Only row starts match, ignoring case, from start round to it again.
    const std::optional<std::size_t> found = model_.Find(start, wanted, true);
    if (!found) return;
    const QModelIndex target = model_.index(static_cast<int>(*found));
    setCurrentIndex(target);
    scrollTo(target);
}

RowList::Filler::Filler(RowList& list, Pumping pumping)
    : list_(list), pumping_(pumping == Pumping::Yes) {}

void RowList::Filler::Pump() {
    // Nothing happens unless pumping is on and pump_ is due; Flush runs only when show_ is due as
    // well, and show_ then restarts.
    if (!pumping_ || !pump_.Due()) return;
    if (show_.Due()) {
        Flush();
        show_.Restart();
    }
    pump_.Run();
}

std::string RowList::CopyText() const {
    std::vector<int> rows = SelectedRows();
    // With nothing selected, every shown row is copied; each row ends with a newline.
    const bool all = rows.empty();
    const std::size_t count = all ? model_.Count() : rows.size();
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view row = model_.Row(all ? i : static_cast<std::size_t>(rows[i]));
        text.append(row.data(), row.size());
        text += '\n';
    }
    return text;
}

void RowList::CopyRows() const {
    const std::string text = CopyText();
    // Rows are single-byte text and go to the clipboard as Latin-1.
    QGuiApplication::clipboard()->setText(
        QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

namespace {

// Rows are single-byte text: a folding table keeps the search one pass without allocations.
struct CaseFold {
    unsigned char lower[256];
    unsigned char upper[256];  // a small letter's capital; any other character itself
    CaseFold() {
        // ASCII and Latin-1 capitals (but the multiplication sign) fold to their small letters.
        for (int c = 0; c < 256; ++c) upper[c] = static_cast<unsigned char>(c);
        // 'A' folds to 'a' and upper['a'] is 'A'; a character without a case pair maps to itself
        // both ways, which is how Needle tells letters: upper[lower[c]] != lower[c].
        for (int c = 0; c < 256; ++c) {
            const bool capital = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
            lower[c] = static_cast<unsigned char>(capital ? c + 0x20 : c);
            if (capital) upper[c + 0x20] = static_cast<unsigned char>(c);
        }
    }
};

const CaseFold& Fold() {
    // Built on first use; the language constructs a function-local static once, even when search
    // threads reach it together.
    static const CaseFold fold;
    return fold;
}

// The text looked for, folded once. A text with no letter is looked for byte for byte; one with
// letters by the places of one of its letters (either case), each checked ignoring case.
class Needle {
  public:
    Needle(std::string_view text, bool atStart) : atStart_(atStart) {
        const CaseFold& fold = Fold();
        folded_.reserve(text.size());
        for (const char c : text) {
            const unsigned char lower = fold.lower[static_cast<unsigned char>(c)];
            // The first letter becomes the anchor: its offset and both its cases. For "12b4" that
            // is anchor 2, small 'b', capital 'B'.
            if (fold.upper[lower] != lower && !anyCase_) {
                anyCase_ = true;
                anchor_ = folded_.size();
                small_ = static_cast<char>(lower);
                capital_ = static_cast<char>(fold.upper[lower]);
            }
            folded_ += static_cast<char>(lower);
        }
    }

    bool In(std::string_view row) const {
        const std::string_view needle(folded_);
        if (needle.size() > row.size()) return false;
        if (atStart_) return SameAt(row, 0);
        if (!anyCase_) return Holds(row, needle);
        // The anchor letter's places from the first a match could start at to the last.
        const char* const base = row.data();
        // end keeps the anchor where the whole text still fits: for a 10-byte row and "12b4", end
        // = 10 - 4 + 2 + 1 = 9, so the anchor is sought at 2 to 8 and matches start at 0 to 6.
        const std::size_t end = row.size() - needle.size() + anchor_ + 1;
        std::size_t from = anchor_;
        while (from < end) {
            const auto* small =
                static_cast<const char*>(std::memchr(base + from, small_, end - from));
            const auto* capital =
                static_cast<const char*>(std::memchr(base + from, capital_, end - from));
            // The earlier of the two cases' places is tried; a failed place moves the search to
            // one past it.
            const char* at = !small ? capital : !capital ? small : std::min(small, capital);
            if (!at) return false;
            const auto place = static_cast<std::size_t>(at - base);
            if (SameAt(row, place - anchor_)) return true;
            from = place + 1;
        }
        return false;
    }

  private:
    // A text without letters, byte for byte. Eight places at a time: where both the first and
    // the last byte of the text stand in place (exact per-byte equality in one word), the rest
    // is compared; rows of digits hold a digit text's first byte in many places.
    static bool Holds(std::string_view row, std::string_view needle) {
        const std::size_t last = needle.size() - 1;
        // For a 10-byte row and a 3-byte text, last is 2 and places is 8 (starts 0 to 7).
        const std::size_t places = row.size() - last;  // where the text can start
        const char* const base = row.data();
        const std::uint64_t ones = 0x0101010101010101ULL;
        const std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
        const std::uint64_t first = ones * static_cast<unsigned char>(needle[0]);
        const std::uint64_t final = ones * static_cast<unsigned char>(needle[last]);
        // Sets bit 7 in each byte of v that is zero. (v & 0x7F) + 0x7F sets bit 7 when the low
        // bits are not all zero, never carrying into the next byte since the sum is at most 0xFE.
        // Or-ing in v and low7 and inverting leaves bit 7 only for zero bytes.
        const auto zeros = [low7](std::uint64_t v) { return ~(((v & low7) + low7) | v | low7); };
        std::size_t at = 0;
        // Eight starts at a time need at + 8 <= places, which keeps the tail load, bytes at + last
        // to at + last + 7, inside the row.
        for (; at + 8 <= places; at += 8) {
            std::uint64_t head = 0;
            std::uint64_t tail = 0;
            std::memcpy(&head, base + at, 8);
            std::memcpy(&tail, base + at + last, 8);
            for (std::uint64_t both = zeros(head ^ first) & zeros(tail ^ final); both != 0;
                 both &= both - 1) {
                // Each set bit marks a start whose first and last bytes both match; its byte
                // number is the start's offset from at, and both &= both - 1 drops it after the
                // full compare.
                const std::size_t place = at + static_cast<std::size_t>(__builtin_ctzll(both)) / 8;
                if (std::memcmp(base + place + 1, needle.data() + 1, last) == 0) return true;
            }
        }
        // The fewer than eight starts left are checked one by one.
        for (; at < places; ++at) {
            if (base[at] == needle[0] && base[at + last] == needle[last] &&
                std::memcmp(base + at + 1, needle.data() + 1, last) == 0)
                return true;
        }
        return false;
    }

    // Callers keep at + folded_.size() within the row.
    bool SameAt(std::string_view row, std::size_t at) const {
        const CaseFold& fold = Fold();
        for (std::size_t k = 0; k < folded_.size(); ++k) {
            if (fold.lower[static_cast<unsigned char>(row[at + k])] !=
                static_cast<unsigned char>(folded_[k]))
                return false;
        }
        return true;
    }

    std::string folded_;
    bool atStart_;
    bool anyCase_ = false;
    std::size_t anchor_ = 0;
    char small_ = 0;
    char capital_ = 0;
};

// Blocks of rows handed to the searching threads; a short list is searched by the caller alone.
constexpr std::size_t kFindBlock = 16384;
constexpr std::size_t kMaxFindThreads = 4;

}  // namespace

std::string_view RowModel::RowText(std::size_t full, std::string& scratch, std::size_t upTo) const {
    const Span span = Span::At(spans_, full);
    // Stored rows are views into buffer_. Built rows are written into the caller's scratch: whole,
    // or only as far as upTo when partWriter_ exists and upTo is given.
    if (!span.Built()) return std::string_view(buffer_).substr(span.Start(), span.Length());
    scratch.clear();
    if (partWriter_ && upTo != std::string::npos) {
        partWriter_(span.Start(), upTo, scratch);
    } else if (writer_) {
        writer_(span.Start(), scratch);
    }
    return scratch;
}

std::optional<std::size_t> RowModel::Find(std::size_t start, std::string_view text,
                                          bool atStart) const {
    const std::size_t count = committed_;
    if (text.empty() || count == 0) return std::nullopt;
    // The needle is built once here and only read by the searching threads.
    const Needle needle(text, atStart);
    // start may be any number: it wraps into the shown rows, so a FindNext past the last row
    // begins at row 0.
    start %= count;
    // How much of a written row can hold the text: its start for type-ahead; before the plain
    // part for a text with a character the plain part never holds (either case of a letter).
    std::size_t upTo = std::string::npos;
    if (partWriter_) {
        if (atStart) upTo = text.size();
        const CaseFold& fold = Fold();
        // Scanning from the end finds the last character the plain part cannot hold, giving the
        // smallest bound. With plainFrom_ 20 and "x12" where only 'x' is not plain, i = 0 and upTo
        // = 20 + 3 - 1 - 0 = 22.
        for (std::size_t i = text.size(); i-- > 0 && upTo == std::string::npos;) {
            const unsigned char small = fold.lower[static_cast<unsigned char>(text[i])];
            const bool plain =
                plainCharacters_.find(static_cast<char>(small)) != std::string::npos ||
                plainCharacters_.find(static_cast<char>(fold.upper[small])) != std::string::npos;
            // Found at p, the character at p + i lies before plainFrom: the text ends by then.
            if (!plain) upTo = plainFrom_ + text.size() - 1 - i;
        }
    }
    // Steps count from start, so block 0 holds the rows nearest after start, and a lower block's
    // hit always comes first in search order.
    const std::size_t blocks = (count + kFindBlock - 1) / kFindBlock;
    // Per block, the first step (from start) of a row holding the text, or count.
    std::vector<std::size_t> hit(blocks, count);
    std::atomic<std::size_t> nextBlock{0};
    std::atomic<std::size_t> firstHitBlock{blocks};
    const auto search = [&] {
        std::string written;
        for (;;) {
            // Blocks are handed out in order; a thread keeps taking the next one until all are
            // taken or a hit lies in an earlier block.
            const std::size_t block = nextBlock.fetch_add(1);
            // A block after one already holding a row can only give a later row.
            if (block >= blocks || block > firstHitBlock.load()) return;
            const std::size_t end = std::min(count, (block + 1) * kFindBlock);
            for (std::size_t step = block * kFindBlock; step < end; ++step) {
                const std::size_t shown =
                    start + step < count ? start + step : start + step - count;
                // Each thread writes built rows into its own string, whereas FullRow would write
                // the shared written_ ring.
                if (!needle.In(RowText(FullIndex(shown), written, upTo))) continue;
                hit[block] = step;
                std::size_t seen = firstHitBlock.load();
                // firstHitBlock only moves down: the loop retries until it holds this block or a
                // smaller one.
                while (block < seen && !firstHitBlock.compare_exchange_weak(seen, block)) {
                }
                // A block's first hit is its earliest, so the rest of the block is skipped.
                break;
            }
        }
    };
    // The caller searches too, so helpers is one less than the threads used. 50,000 rows make 4
    // blocks; with 8 hardware threads that is 3 helpers plus the caller. 10,000 rows make 1 block
    // and no helper.
    const std::size_t helpers =
        std::min<std::size_t>({blocks, kMaxFindThreads,
                               std::max<std::size_t>(1, std::thread::hardware_concurrency())}) -
        1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) threads.emplace_back(search);
    search();
    // hit is read only after every thread has joined.
    for (std::thread& thread : threads) thread.join();
    const std::size_t first = firstHitBlock.load();
    if (first >= blocks) return std::nullopt;
    const std::size_t step = hit[first];
    return start + step < count ? start + step : start + step - count;
}

bool RowList::FindNext(std::string_view text) {
    const int current = currentIndex().row();
    // The search starts after the current row and wraps, so the current row is tried last; a match
    // may lie anywhere in a row.
    const std::optional<std::size_t> row =
        model_.Find(current < 0 ? 0 : static_cast<std::size_t>(current) + 1, text, false);
    if (!row) return false;
    SetListIndex(static_cast<int>(*row));
    return true;
}

void RowList::AskAndFind() {
    bool ok = false;
    const QString text = QInputDialog::getText(
        this, QStringLiteral("Find"), QStringLiteral("Find the next row holding:"),
        QLineEdit::Normal, QString::fromLatin1(findText_.c_str()), &ok);
    // Cancelling, or an empty entry, leaves the remembered text unchanged.
    if (!ok || text.isEmpty()) return;
    findText_ = text.toLatin1().toStdString();
    FindAgain();
}

void RowList::FindAgain() {
    // With nothing searched yet, Find Next asks for a text first.
    if (findText_.empty()) {
        AskAndFind();
        return;
    }
    if (!FindNext(findText_)) Messages::Information(this, "\"" + findText_ + "\" was not found.");
}

void RowList::AddMenuCommand(const QString& caption, std::function<void()> act) {
    menuCommands_.emplace_back(caption, std::move(act));
}

void RowList::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy"), QKeySequence::Copy, this, &RowList::CopyRows);
    menu.addAction(QStringLiteral("Find..."), QKeySequence::Find, this, &RowList::AskAndFind);
    menu.addAction(QStringLiteral("Find Next"), QKeySequence::FindNext, this, &RowList::FindAgain);
    if (!menuCommands_.empty()) menu.addSeparator();
    // Commands added by the window follow the built-in ones, after a separator.
    for (const auto& [caption, act] : menuCommands_) menu.addAction(caption, this, act);
    // A window that prints can save the same pages as a PDF file.
    QWidget* window = CommandScope(this);
    // The print command is looked up under the window CommandScope returns; only a visible,
    // enabled one adds the PDF entry.
    QPointer<CommandLabel> print = window->findChild<CommandLabel*>(QStringLiteral("bPrint"));
    if (print && print->isVisible() && print->isEnabled()) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("Save as PDF..."), this, [window, print] {
            Printing::AskAndSaveAsPdf(window, window->windowTitle().toStdString(), [print] {
                // print is a QPointer, so a label destroyed before the callback runs is not
                // clicked.
                if (print) emit print->Click();
            });
        });
    }
    // exec runs the menu modally; the menu and its actions go when this returns.
    menu.exec(event->globalPos());
}
