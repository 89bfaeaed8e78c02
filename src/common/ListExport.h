// A list's rows as a CSV file: the columns of a record layout, one line per shown row that a
// record made, in the order shown, headings and totals left out. The file is written in chunks
// to a temporary file with a progress dialog and Cancel, and takes its name only when complete:
// an earlier file of that name stays whole when the export fails or is cancelled.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Layout.h"

class QWidget;
class RowList;
class RowModel;

namespace listExport {

// The record a row of the whole list (by its full index) stands for; empty for headings and
// totals.
using RecordOfRow = std::function<std::string_view(std::size_t fullIndex)>;

// Whether recordOf may be called from two threads at once: it only reads what the window keeps
// (a record's view into the kept reply), and the lines are then made on two threads.
enum class Reading { OneThread, AnyThread };

// Writes the shown rows' records to path; false when nothing was written (the user is told
// why). The rows must not change meanwhile: a change ends the export without a file.
bool WriteCsv(QWidget* window, const QString& path, const layout::Layout& layout,
              const RowModel& rows, const RecordOfRow& recordOf,
              Reading reading = Reading::OneThread);

// Asks for a file in the working folder, offering the name (made safe) with ".csv", and hands
// the chosen path to exportTo.
void AskAndExport(QWidget* window, std::string_view name,
                  const std::function<bool(const QString& path)>& exportTo);

// "Export to CSV..." in the list's context menu: asks for the file, then exportTo.
void AddMenuCommand(RowList* list, QWidget* window, std::string name,
                    std::function<bool(const QString& path)> exportTo);

// Tells the user there is nothing listed to export yet.
void SayNothingToExport(QWidget* window);

// The records of a reply kept beside a list, so that an export can name the record behind each
// row: per row of the list, 1 + the number of the record that made it (0 for headings and
// totals), or, without that, the row's own number.
class KeptRecords {
  public:
    void Keep(std::string data, std::size_t recordLength,
              std::vector<std::uint32_t> recordOfRow = {});
    // Whether the kept records are those the list shows (false before any reply).
    bool Fits(const RowModel& rows) const;
    std::string_view RecordOfRow(std::size_t fullIndex) const;

  private:
    std::string_view Record(std::size_t number) const;

    bool kept_ = false;
    std::string data_;
    std::size_t length_ = 0;
    bool rowPerRecord_ = true;
    std::vector<std::uint32_t> recordOfRow_;
};

}  // namespace listExport
