// The monospaced list of fixed-width rows (List1 and friends). Rows live in one byte buffer
// behind a list view, so a million-row report fills and paints without one widget per row.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "EventPump.h"

class RowModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit RowModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    std::size_t Count() const { return committed_; }
    std::string_view Row(std::size_t index) const;
    void Append(std::string_view row);
    // One insertion notice for the whole batch.
    void AppendBatch(const std::vector<std::string>& rows);
    // Staged rows are stored at once but announced to the view only by Commit, in one batch.
    void Stage(std::string_view row);
    void Commit();
    void Insert(std::size_t index, std::string_view row);
    void Remove(std::size_t index);
    void Clear();
    std::size_t BufferBytes() const { return buffer_.capacity(); }

private:
    struct Span {
        std::uint64_t start;
        std::uint32_t length;
    };
    Span Store(std::string_view row);
    void CompactIfWasteful();

    std::string buffer_;
    std::vector<Span> spans_;
    std::size_t garbage_ = 0;
    std::size_t committed_ = 0;  // rows the view knows of; the rest are staged
};

class RowList : public QListView {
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
    int ListIndex() const;
    void SetListIndex(int index);  // selects and shows the row; -1 clears
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    void SetMultiSelect(bool extended);
    std::vector<int> SelectedRows() const;

    // Fills the list in one batch; Pump() lets pending events run at a bounded rate during a
    // long fill and shows the rows gathered so far.
    class Filler {
    public:
        explicit Filler(RowList& list);
        ~Filler() { Flush(); }
        Filler(const Filler&) = delete;
        Filler& operator=(const Filler&) = delete;
        void Add(std::string_view row) { list_.model_.Stage(row); }
        void Pump();
        void Flush() { list_.model_.Commit(); }

    private:
        RowList& list_;
        EventPump pump_;
        EventPump show_{250};  // showing rows re-lays the view out: keep it rarer
    };

    RowModel& Model() { return model_; }

signals:
    void Click(int row);
    void DoubleClick(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    RowModel model_;
};
