// The monospaced list of fixed-width rows (List1 and friends). Rows live in one byte buffer
// behind a list view, so a million-row report fills and paints without one widget per row.
// Beside each row the list may keep the data the row stands for (a record's exact amounts),
// so a click, a filter, a removal or a replacement reads and keeps both together.
#pragma once

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QElapsedTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EventPump.h"
#include "RowIndex.h"

// The data kept beside the rows, one entry per row, of one type chosen by the window.
class RowDataStore {
  public:
    virtual ~RowDataStore() = default;
    virtual void Resize(std::size_t rows) = 0;
    virtual void InsertDefault(std::size_t at) = 0;
    virtual void Erase(std::size_t at) = 0;
    virtual void Clear() = 0;
    virtual void Reserve(std::size_t rows) = 0;
};

template <class T>
class RowDataOf final : public RowDataStore {
  public:
    void Resize(std::size_t rows) override { items.resize(rows); }
    void InsertDefault(std::size_t at) override {
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), T{});
    }
    void Erase(std::size_t at) override {
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
    }
    void Clear() override {
        items.clear();
        items.shrink_to_fit();
    }
    void Reserve(std::size_t rows) override { items.reserve(rows); }
    std::vector<T> items;
};

class RowModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit RowModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The view asks for an index per row whenever it lays a million rows out: no virtual calls.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override {
        const bool inside = row >= 0 && column == 0 && !parent.isValid() &&
                            static_cast<std::size_t>(row) < committed_;
        return inside ? createIndex(row, column) : QModelIndex();
    }
    QVariant data(const QModelIndex& index, int role) const override;

    // Shown rows: all rows, or those the filter kept, in order.
    std::size_t Count() const { return committed_; }
    std::string_view Row(std::size_t shown) const;
    // Every row, whatever the filter shows.
    std::size_t FullCount() const { return spans_.size(); }
    std::string_view FullRow(std::size_t index) const;
    // The full-set index of a shown row.
    std::size_t FullIndex(std::size_t shown) const { return filtered_ ? shown_[shown] : shown; }

    void Append(std::string_view row);
    // One insertion notice for the whole batch.
    void AppendBatch(const std::vector<std::string>& rows);
    // Staged rows are stored at once but announced to the view only by Commit, in one batch.
    void Stage(std::string_view row);
    // Stages a row that recurs through a fill (a rule, a column heading): its text is stored
    // once and each further row points at it.
    void StageShared(std::string_view row);
    // Stages a row written in place at the end of the buffer by build(buffer).
    template <class Build>
    void StageBuilt(Build&& build) {
        const std::size_t start = buffer_.size();
        build(buffer_);
        PushSpan(start, buffer_.size() - start);
    }
    // Rows whose text is written only when read (painted, copied, found, printed) by the
    // writer the window installs, from what the window keeps (its records): the list holds one
    // number per row, not its text. The key is the window's own (below 2^40).
    // A search may call the writer from several threads at once: it must only read.
    using RowWriter = std::function<void(std::uint64_t key, std::string& out)>;
    void SetRowWriter(RowWriter writer) { writer_ = std::move(writer); }
    // Optional, for a quicker search: writes at least a row's first upTo characters (more is
    // harmless). From plainFrom on, such rows hold only plainCharacters (amounts, blanks), so a
    // text holding any other character can only be found before it and the rest of the row
    // need not be written.
    using RowPartWriter =
        std::function<void(std::uint64_t key, std::size_t upTo, std::string& out)>;
    void SetRowPartWriter(RowPartWriter writer, std::size_t plainFrom,
                          std::string_view plainCharacters) {
        partWriter_ = std::move(writer);
        plainFrom_ = plainFrom;
        plainCharacters_ = plainCharacters;
    }
    void StageOnDemand(std::uint64_t key);
    bool AnyOnDemand() const { return built_ > 0; }
    // Writes every such row once and stores its text: the rows then outlive what they were
    // written from.
    void StoreOnDemandRows();
    void Reserve(std::size_t rows, std::size_t bytes);
    void Commit();
    void Insert(std::size_t shown, std::string_view row);
    void Remove(std::size_t shown);
    void Clear();

    // Shows only the rows keep(row, fullIndex) accepts, chosen by index: no row is copied.
    void Filter(const std::function<bool(std::string_view row, std::size_t fullIndex)>& keep);
    void ShowAll();

    // The row data: installed once by the window, then kept in step with the rows.
    template <class T>
    RowDataOf<T>& Data() {
        auto* typed = dynamic_cast<RowDataOf<T>*>(data_.get());
        if (!typed) {
            auto fresh = std::make_unique<RowDataOf<T>>();
            typed = fresh.get();
            data_ = std::move(fresh);
        }
        typed->Resize(spans_.size());
        return *typed;
    }
    template <class T>
    const RowDataOf<T>* DataIfAny() const {
        return dynamic_cast<const RowDataOf<T>*>(data_.get());
    }

    // The first shown row from start (going round to the top) holding text, or starting with
    // it, ignoring case. Rows are read where they are stored and written rows straight into
    // the searching thread's own buffer; a long list is searched in blocks by several threads,
    // and the first block holding a row wins, so the answer is the one a single pass gives.
    std::optional<std::size_t> Find(std::size_t start, std::string_view text, bool atStart) const;

    // The longest row in characters: stored rows are measured as they come; rows written when
    // read are as wide as the window says they can be (or as the widest one read).
    std::size_t Widest() const { return std::max(widestStored_, widestWritten_); }
    void SetWrittenWidth(std::size_t characters) { widestWritten_ = characters; }
    void SeeWrittenWidth(std::size_t characters) const {
        if (characters > widestWritten_) widestWritten_ = characters;
    }

    std::size_t BufferBytes() const { return buffer_.capacity(); }
    std::size_t MemoryBytes() const;

  private:
    // Start and length in one word: 40 bits of offset (a terabyte), 24 of length.
    struct Span {
        std::uint64_t word;
        std::uint64_t Start() const { return word >> 24; }
        std::size_t Length() const { return static_cast<std::size_t>(word & 0xFFFFFF); }
        static Span Of(std::uint64_t start, std::size_t length) {
            return Span{(start << 24) | length};
        }
        static Span At(const RowIndex& index, std::size_t row) { return Span{index[row]}; }
        // A built row: its key where a stored row has its start.
        bool Built() const { return Length() == kBuiltMark; }
    };
    static constexpr std::size_t kBuiltMark = 0xFFFFFF;
    static constexpr std::size_t kMaxRow = kBuiltMark - 1;
    // The stored bytes of a row: none for a built one.
    static std::size_t StoredLength(Span span) { return span.Built() ? 0 : span.Length(); }
    void PushSpan(std::size_t start, std::size_t length);
    // The row's text: a view of the buffer, or written into scratch (at least upTo characters).
    std::string_view RowText(std::size_t full, std::string& scratch,
                             std::size_t upTo = std::string::npos) const;
    void CompactIfWasteful();

    std::string buffer_;
    RowIndex spans_;
    std::unique_ptr<RowDataStore> data_;
    bool filtered_ = false;
    std::vector<std::uint32_t> shown_;  // full-set indexes of the shown rows, when filtered
    std::vector<Span> shared_;          // the texts StageShared stored, until Clear or a compaction
    std::size_t garbage_ = 0;
    std::size_t committed_ = 0;  // shown rows the view knows of; the rest are staged
    RowWriter writer_;
    RowPartWriter partWriter_;
    std::size_t plainFrom_ = 0;
    std::string plainCharacters_;
    std::size_t built_ = 0;  // built rows among spans_
    std::size_t widestStored_ = 0;
    mutable std::size_t widestWritten_ = 0;
    // A built row's text is written here when read; it stays valid while the next three built
    // rows are read (enough for a comparison or a copy of two rows side by side).
    mutable std::string written_[4];
    mutable std::size_t nextWritten_ = 0;
};

// The view draws only the rows in sight: every row is one line of the list's font, so a row's
// place is its number times the line's height and a million rows need no layout pass.
class RowList : public QAbstractItemView {
    Q_OBJECT
  public:
    explicit RowList(QWidget* parent = nullptr, double fontPointSize = 12);

    // The list surface windows read naturally: indexes from 0, -1 for "no row".
    void AddItem(std::string_view row);
    void AddItems(const std::vector<std::string>& rows);
    void InsertItem(int index, std::string_view row);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const;
    std::string List(int index) const;
    std::string_view ListView(int index) const;
    int ListIndex() const;
    void SetListIndex(int index);  // selects and shows the row; -1 clears
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    void SetMultiSelect(bool extended);
    std::vector<int> SelectedRows() const;

    // Rows with the data they stand for.
    template <class T>
    void AddItem(std::string_view row, T rowData) {
        AddItem(row);
        model_.Data<T>().items.back() = std::move(rowData);
    }
    template <class T>
    void InsertItem(int index, std::string_view row, T rowData) {
        InsertItem(index, row);
        const int at = index < 0 || index >= ListCount() ? ListCount() - 1 : index;
        model_.Data<T>().items[model_.FullIndex(static_cast<std::size_t>(at))] = std::move(rowData);
    }
    // The data of a shown row; nullptr when there is no such row or no data of that type.
    template <class T>
    const T* RowData(int index) const {
        const auto* store = model_.DataIfAny<T>();
        if (!store || index < 0 || static_cast<std::size_t>(index) >= model_.Count())
            return nullptr;
        const std::size_t full = model_.FullIndex(static_cast<std::size_t>(index));
        return full < store->items.size() ? &store->items[full] : nullptr;
    }
    template <class T>
    void SetRowData(int index, T rowData) {
        if (index < 0 || static_cast<std::size_t>(index) >= model_.Count()) return;
        model_.Data<T>().items[model_.FullIndex(static_cast<std::size_t>(index))] =
            std::move(rowData);
    }

    // Fills the list in one batch; Pump() lets pending events run at a bounded rate during a
    // long fill and shows the rows gathered so far.
    class Filler {
      public:
        // Pumping::No for a fill that runs inside another event loop's handler (a reply listed
        // while it arrives): events must not run from there.
        enum class Pumping { Yes, No };
        explicit Filler(RowList& list, Pumping pumping = Pumping::Yes);
        ~Filler() {
            Flush();
            list_.SettleLayout();
        }
        Filler(const Filler&) = delete;
        Filler& operator=(const Filler&) = delete;
        void Add(std::string_view row) { list_.model_.Stage(row); }
        // A row that recurs through the fill, its text stored once.
        void AddShared(std::string_view row) { list_.model_.StageShared(row); }
        template <class T>
        void Add(std::string_view row, T rowData) {
            list_.model_.Stage(row);
            list_.model_.Data<T>().items.back() = std::move(rowData);
        }
        // The row is written in place by build(std::string& out), appending to out.
        template <class Writer>
        void Build(Writer&& build) {
            list_.model_.StageBuilt(std::forward<Writer>(build));
        }
        // A row written only when read, by the list's row writer (RowModel::StageOnDemand).
        void AddOnDemand(std::uint64_t key) { list_.model_.StageOnDemand(key); }
        void Reserve(std::size_t rows, std::size_t bytes) { list_.model_.Reserve(rows, bytes); }
        void Pump();
        void Flush() { list_.model_.Commit(); }

      private:
        RowList& list_;
        bool pumping_;
        EventPump pump_;
        EventPump show_{250};  // showing rows re-lays the view out: keep it rarer
    };

    // Shows only the rows that keep(row) accepts, without copying any; ShowAll undoes it.
    void Filter(const std::function<bool(std::string_view row)>& keep);
    void ShowAll();
    // Every row of the last fill, whatever the filter shows.
    int FullCount() const { return static_cast<int>(model_.FullCount()); }
    std::string_view FullRow(int index) const;

    RowModel& Model() { return model_; }
    const RowModel& Model() const { return model_; }

    // What a user reaches for in any list: Ctrl+C copies the selected rows (all shown rows when
    // none is selected) as shown, one per line; Ctrl+F finds the next shown row holding a text,
    // F3 finds again. The context menu offers the same, and the commands a window adds.
    std::string CopyText() const;
    void CopyRows() const;
    // Selects the next shown row after the current one that holds text, ignoring case, going
    // round to the top; false (and no change) when no row holds it.
    bool FindNext(std::string_view text);
    void AddMenuCommand(const QString& caption, std::function<void()> act);
    // Type-ahead: goes to the next shown row starting with the letters typed.
    void keyboardSearch(const QString& search) override;

  signals:
    void Click(int row);
    void DoubleClick(int row);

  public:
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // A row's height and the rows' width in pixels.
    int RowHeight() const;
    int RowsWidth() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

  private:
    // The shown row at a height of the viewport (unclamped).
    qint64 RowAtY(int y) const;
    // Lays out the scroll bars a fill calls for now, before the rows are painted.
    void SettleLayout();
    mutable int rowHeight_ = 0;  // 0: measured again
    void AskAndFind();
    void FindAgain();

    RowModel model_;
    std::string findText_;
    std::string typed_;  // the type-ahead text so far
    QElapsedTimer typedSince_;
    std::vector<std::pair<QString, std::function<void()>>> menuCommands_;
};
