/*
 * Scans XML text once from front to back and reports elements and character data to a handler.
 * TXmlScanner alternates between text chunks and markup, with FPos marking what is consumed and
 * FOpen holding the names of the open elements, against which end tags are checked. TTreeBuilder
 * is one such handler and turns the events into a tree for ParseXmlDocument. Malformed input
 * raises EXmlError at the point where it is met, so a handler may have received events before
 * that.
 */
#include "common/XmlReader.h"

#include <charconv>
#include <string_view>


namespace {

bool IsSpace(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }
// Wider than the XML rules for names: whatever does not end a name is accepted, including colons
// and the bytes of UTF-8 sequences.
bool IsNameChar(char C) { return !IsSpace(C) && C != '/' && C != '>' && C != '=' && C != '<' && C != '?'; }

std::string CodePointToUtf8(uint32_t C) {
  std::string R;
  if (C < 0x80) R += static_cast<char>(C);
  else if (C < 0x800) {
    R += static_cast<char>(0xC0 | C >> 6);
    R += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    R += static_cast<char>(0xE0 | C >> 12);
    R += static_cast<char>(0x80 | (C >> 6 & 0x3F));
    R += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    R += static_cast<char>(0xF0 | C >> 18);
    R += static_cast<char>(0x80 | (C >> 12 & 0x3F));
    R += static_cast<char>(0x80 | (C >> 6 & 0x3F));
    R += static_cast<char>(0x80 | (C & 0x3F));
  }
  return R;
}

// Copies the text up to each "&" and replaces the reference through its ";". Replaced text is not
// looked at again, so "&amp;lt;" gives "&lt;" and not "<".
std::string DecodeEntities(std::string_view S) {
  std::string R;
  R.reserve(S.size());
  while (!S.empty()) {
    const size_t Amp = S.find('&');
    R += S.substr(0, Amp);
    if (Amp == std::string_view::npos) break;
    S.remove_prefix(Amp);
    const size_t Semi = S.find(';');
    if (Semi == std::string_view::npos) throw EXmlError("Unterminated entity reference");
    const std::string_view Name = S.substr(1, Semi - 1);
    if (Name == "lt") R += '<';
    else if (Name == "gt") R += '>';
    else if (Name == "amp") R += '&';
    else if (Name == "quot") R += '"';
    else if (Name == "apos") R += '\'';
    else if (Name.size() > 1 && Name[0] == '#') {
      const bool Hex = Name[1] == 'x' || Name[1] == 'X';
      const std::string_view Digits = Name.substr(Hex ? 2 : 1);
      uint32_t Code = 0;
      const auto Res = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Code, Hex ? 16 : 10);
      // Requires the whole of Digits to be a number, so "&#x;" and "&#12a;" fail. Zero, surrogates
      // and values above 0x10FFFF are refused because they have no valid character to write.
      if (Digits.empty() || Res.ec != std::errc() || Res.ptr != Digits.data() + Digits.size() || Code == 0 ||
          Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
        throw EXmlError("Invalid character reference");
      R += CodePointToUtf8(Code);
    } else {
      throw EXmlError("Unknown entity: " + std::string(Name));
    }
    S.remove_prefix(Semi + 1);
  }
  return R;
}

// Holds only a view of the text and a reference to the handler, so both must outlive Run.
class TXmlScanner {
public:
  TXmlScanner(std::string_view Text, IXmlEvents& Events) : FText(Text), FEvents(Events) {
    // Skips a UTF-8 byte order mark, which would otherwise count as text outside the root.
    if (FText.starts_with("\xEF\xBB\xBF")) FPos = 3;
  }

  // A handler that returns false ends the run at once, without the closing checks, so elements
  // still open are then no error.
  void Run() {
    while (FPos < FText.size()) {
      const size_t Lt = FText.find('<', FPos);
      if (Lt != FPos) {
        // Without another "<" the chunk runs to the end of the text, npos being passed as the
        // length.
        const std::string_view Chunk = FText.substr(FPos, Lt == std::string_view::npos ? Lt : Lt - FPos);
        if (FOpen.empty()) {
          // Around the root only white space may stand, and it is not reported.
          for (char C : Chunk)
            if (!IsSpace(C)) throw EXmlError("Text outside the root element");
        } else if (!FEvents.Characters(DecodeEntities(Chunk))) return;
        if (Lt == std::string_view::npos) break;
        FPos = Lt;
      }
      if (!Markup()) return;
    }
    if (!FOpen.empty()) throw EXmlError("Element not closed: " + FOpen.back());
    if (!FSeenRoot) throw EXmlError("No root element");
  }

private:
  size_t Find(std::string_view What, size_t From) const {
    const size_t P = FText.find(What, From);
    if (P == std::string_view::npos) throw EXmlError("Unterminated markup");
    return P;
  }

  // One piece of markup at FPos; false when a handler stopped the reading.
  bool Markup() {
    const std::string_view Rest = FText.substr(FPos);
    if (Rest.starts_with("<!--")) {
      // The search starts behind the opening "<!--", so its own dashes cannot serve as the end.
      FPos = Find("-->", FPos + 4) + 3;
      return true;
    }
    if (Rest.starts_with("<![CDATA[")) {
      if (FOpen.empty()) throw EXmlError("Text outside the root element");
      const size_t End = Find("]]>", FPos + 9);
      const std::string Data(FText.substr(FPos + 9, End - FPos - 9));
      FPos = End + 3;
      // Passed on undecoded, as "&" has no special meaning in CDATA. Character data can thus
      // arrive in several calls for one element, and a handler must append.
      return FEvents.Characters(Data);
    }
    if (Rest.starts_with("<?")) {
      FPos = Find("?>", FPos + 2) + 2;
      return true;
    }
    if (Rest.starts_with("<!")) {
      // A document type, possibly with an internal subset in brackets.
      size_t P = FPos + 2;
      // Declarations inside the brackets have their own ">", so only one outside them ends the
      // document type.
      int Depth = 0;
      for (; P < FText.size(); ++P) {
        if (FText[P] == '[') ++Depth;
        else if (FText[P] == ']') --Depth;
        else if (FText[P] == '>' && Depth <= 0) break;
      }
      if (P >= FText.size()) throw EXmlError("Unterminated markup");
      FPos = P + 1;
      return true;
    }
    if (Rest.starts_with("</")) {
      size_t P = FPos + 2;
      const std::string Name = ReadName(P);
      while (P < FText.size() && IsSpace(FText[P])) ++P;
      if (P >= FText.size() || FText[P] != '>') throw EXmlError("Malformed end tag");
      // Compared as written, case and prefix included.
      if (FOpen.empty() || FOpen.back() != Name) throw EXmlError("Mismatched end tag: " + Name);
      FOpen.pop_back();
      // The name and position are updated before the handler is called, so the scanner's state is
      // complete when it stops.
      FPos = P + 1;
      return FEvents.EndElement(Name);
    }
    return StartTag();
  }

  // Leaves P on the first character behind the name; an empty name is an error.
  std::string ReadName(size_t& P) const {
    const size_t Start = P;
    while (P < FText.size() && IsNameChar(FText[P])) ++P;
    if (P == Start) throw EXmlError("Name expected");
    return std::string(FText.substr(Start, P - Start));
  }

  bool StartTag() {
    if (FOpen.empty() && FSeenRoot) throw EXmlError("More than one root element");
    // Documents come from the network; a tree this deep is no real one and would exhaust the
    // stack of whoever walks it.
    if (FOpen.size() >= MaxXmlDepth) throw EXmlError("Elements nested too deeply");
    size_t P = FPos + 1;
    const std::string Name = ReadName(P);
    TXmlAttributes Attributes;
    for (;;) {
      while (P < FText.size() && IsSpace(FText[P])) ++P;
      if (P >= FText.size()) throw EXmlError("Unterminated start tag");
      // A "/" not followed by ">" falls through to ReadName, which refuses it.
      if (FText[P] == '>' || FText.substr(P).starts_with("/>")) break;
      std::string Key = ReadName(P);
      while (P < FText.size() && IsSpace(FText[P])) ++P;
      if (P >= FText.size() || FText[P] != '=') throw EXmlError("Attribute without value: " + Key);
      ++P;
      while (P < FText.size() && IsSpace(FText[P])) ++P;
      if (P >= FText.size() || (FText[P] != '"' && FText[P] != '\'')) throw EXmlError("Attribute value not quoted");
      // Looks for the same quote that opened the value, so the other kind may appear inside it.
      const size_t End = Find(std::string_view(&FText[P], 1), P + 1);
      Attributes.emplace_back(std::move(Key), DecodeEntities(FText.substr(P + 1, End - P - 1)));
      P = End + 1;
    }
    // The loop ends only at ">" or "/>", so one character tells which.
    const bool Empty = FText[P] == '/';
    FPos = P + (Empty ? 2 : 1);
    FSeenRoot = true;
    if (!FEvents.StartElement(Name, Attributes)) return false;
    // "<a/>" yields the same two events as "<a></a>" but never enters FOpen, as no end tag will
    // follow.
    if (Empty) return FEvents.EndElement(Name);
    FOpen.push_back(Name);
    return true;
  }

  std::string_view FText;
  IXmlEvents& FEvents;
  size_t FPos = 0;
  std::vector<std::string> FOpen;
  bool FSeenRoot = false;
};

// Relies on the scanner's order of events: starts and ends are balanced and text comes only inside
// an element, so FPath is not empty when EndElement or Characters uses it.
class TTreeBuilder : public IXmlEvents {
public:
  std::unique_ptr<TXmlElement> Root;

  bool StartElement(const std::string& Name, const TXmlAttributes& Attributes) override {
    auto E = std::make_unique<TXmlElement>();
    E->Name = Name;
    E->Attributes = Attributes;
    // Taken before the move below. The pointer stays valid when Children grows, because the vector
    // moves its unique_ptrs and not the elements.
    TXmlElement* Raw = E.get();
    if (FPath.empty()) Root = std::move(E);
    else FPath.back()->Children.push_back(std::move(E));
    FPath.push_back(Raw);
    return true;
  }
  bool EndElement(const std::string&) override {
    FPath.pop_back();
    return true;
  }
  bool Characters(const std::string& Text) override {
    // Appends, so "a<b/>c" leaves "ac" in the outer element; where the child stood is not kept.
    FPath.back()->Text += Text;
    return true;
  }

private:
  // The chain from the root to the innermost open element, without ownership.
  std::vector<TXmlElement*> FPath;
};

}  // namespace

void ReadXmlEvents(const std::string& Text, IXmlEvents& Events) { TXmlScanner(Text, Events).Run(); }

const TXmlElement* TXmlElement::Child(const std::string& ChildName) const {
  for (const auto& C : Children)
    if (C->Name == ChildName) return C.get();
  return nullptr;
}

std::string TXmlElement::ChildText(const std::string& ChildName) const {
  const TXmlElement* C = Child(ChildName);
  return C ? C->Text : std::string();
}

std::unique_ptr<TXmlElement> ParseXmlDocument(const std::string& Text) {
  TTreeBuilder Builder;
  ReadXmlEvents(Text, Builder);
  // Root is a member, which a return does not move by itself, and a unique_ptr cannot be copied.
  return std::move(Builder.Root);
}
