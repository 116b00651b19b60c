#include "ui/ListViewExport.h"

#include <exception>

#include "common/IniFile.h"
#include "common/ReportCSV.h"
#include "common/ReportHTML.h"
#include "common/ReportText.h"
#include "common/Stream.h"
#include "common/TextRules.h"
#include "common/TextWriter.h"

std::string ListItemToText(const TListItemModel& Item) {
  std::string Text = Item.Caption;
  for (const std::string& S : Item.SubItems) Text += "\t" + S;
  return Text;
}

std::string ListViewToText(const TListViewModel& ListView) {
  std::string Headings, Rule;
  for (size_t I = 0; I < ListView.Columns.size(); ++I) {
    if (I > 0) {
      Headings += '\t';
      Rule += '\t';
    }
    Headings += ListView.Columns[I];
    // Columns "Day" and "Total" give a rule of three and five signs with a TAB between.
    Rule += std::string(TextLength(ListView.Columns[I]), '=');
  }
  std::string Text = std::string(TrimBlanksAndControls(Headings)) + "\r\n" + Rule;
  Text = std::string(TrimBlanksAndControls(Text)) + "\r\n";
  for (const TListItemModel& Item : ListView.Items) Text += ListItemToText(Item) + "\r\n";
  return Text;
}

namespace {

// Runs Step; then Finish, also when Step failed. The first failure is the one that passes on: a
// later one is only its consequence (a table left short, a stream already broken).
template <class TStep, class TFinish>
void WithFinally(TStep Step, TFinish Finish) {
  try {
    Step();
  } catch (...) {
    // Kept before Finish runs, because an exception from Finish is swallowed below and must not
    // displace this one.
    const std::exception_ptr First = std::current_exception();
    try {
      Finish();
    } catch (...) {
    }
    std::rethrow_exception(First);
  }
  // Stands outside the try block: after a successful Step, a failure of Finish reaches the caller
  // and Finish does not run twice.
  Finish();
}

void AddSubItem(IReportWriter& Writer, const std::string& Text) {
  int64_t Number;
  // "42" reaches the writer as a number; text that does not convert goes on unchanged.
  if (TryStrToInt64(Text, Number))
    Writer.AddValue(Number);
  else
    Writer.AddValue(Text);
}

}  // namespace

void ListViewToReport(const TListViewModel& ListView, IReportWriter& Writer, const std::string& Title) {
  // Outside the guard, so a header that fails is not followed by a footer. NewGroup and NewRow
  // likewise stand before the guards that end them.
  Writer.WriteHeader();
  WithFinally(
      [&] {
        Writer.NewGroup(Title);
        WithFinally(
            [&] {
              Writer.AddHeadings(ListView.Columns);
              // The caption fills the first column, so three columns leave room for two sub-items.
              // Without columns the subtraction would wrap round to a huge unsigned limit.
              const size_t Further = ListView.Columns.empty() ? 0 : ListView.Columns.size() - 1;
              for (const TListItemModel& Item : ListView.Items) {
                Writer.NewRow();
                WithFinally(
                    [&] {
                      // The caption goes as text even when it reads as a number; only sub-items
                      // are converted.
                      Writer.AddValue(Item.Caption);
                      for (size_t I = 0; I < Item.SubItems.size() && I < Further; ++I)
                        AddSubItem(Writer, Item.SubItems[I]);
                    },
                    [&] { Writer.EndRow(); });
              }
            },
            [&] { Writer.EndGroup(); });
      },
      [&] { Writer.WriteFooter(); });
}

namespace {

// The list written into FileName by a writer of type TWriter; Finish completes the document.
template <class TWriter>
void ListViewToFile(const TListViewModel& ListView, const std::string& FileName, const std::string& Title,
                    void (*Finish)(TWriter&) = nullptr) {
  TFileStream File(FileName);
  TBufferedStream Buffered(File);
  // What was written before a failure still reaches the file, as it would unbuffered.
  WithFinally(
      [&] {
        TWriter Writer(Buffered);
        ListViewToReport(ListView, Writer, Title);
        if (Finish) Finish(Writer);
      },  // a writer may still write when it goes
      [&] { Buffered.Flush(); });
}

}  // namespace

void ListViewToHTML(const TListViewModel& ListView, const std::string& FileName, const std::string& Title) {
  SetReportTitle("Trafnix");
  ListViewToFile<THTMLReportWriter>(ListView, FileName, Title, [](THTMLReportWriter& W) { W.Close(); });
}

void ListViewToTXT(const TListViewModel& ListView, const std::string& FileName, const std::string& Title) {
  ListViewToFile<TTextReportWriter>(ListView, FileName, Title);
}

void ListViewToCSV(const TListViewModel& ListView, const std::string& FileName, const std::string& Title) {
  ListViewToFile<TCSVReportWriter>(ListView, FileName, Title);
}
