#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// A small table-driven runner for the Windows side: each row checks one
// behaviour and ends passed, failed (with what went wrong) or skipped (with
// why this system cannot show it).
namespace lane {

class Check {
 public:
  // Records a failure when `ok` is false; later checks of the row still run.
  bool expect(bool ok, const std::string& what);
  void skip(const std::string& reason);

  const std::vector<std::string>& failures() const { return m_failures; }
  const std::string& skipReason() const { return m_skip; }

 private:
  std::vector<std::string> m_failures;
  std::string m_skip;
};

struct Row {
  const char* name;
  std::function<void(Check&)> run;
};

// Adds rows to the table; returns true so a file can register at start-up.
bool addRows(std::initializer_list<Row> rows);

std::string narrow(const std::wstring& text);
// True under Wine, which some rows cannot trust for a behaviour of Windows.
bool underWine();

}  // namespace lane
