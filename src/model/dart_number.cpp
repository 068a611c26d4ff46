#include "model/dart_number.h"

#include "model/dart_text.h"
#include "model/util_text.h"

#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace davad::dart {

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

bool isDigit(char16_t u) {
  return u >= u'0' && u <= u'9';
}

// The optional "+" or "-" at the start of a non-empty text; true for "-".
bool skipSign(const QString& t, qsizetype& i) {
  const bool negative = t.at(0) == u'-';
  if (negative || t.at(0) == u'+')
    i = 1;
  return negative;
}

// Steps after trimming: the integer grammar of int.tryParse on an already trimmed text.
std::optional<qint64> parseTrimmedInt(const QString& t) {
  if (t.isEmpty())
    return std::nullopt;
  qsizetype i = 0;
  const bool negative = skipSign(t, i);
  if (i == t.size())
    return std::nullopt;
  const qsizetype n = t.size();
  if (n - i > 2 && t.at(i) == u'0' && (t.at(i + 1) == u'x' || t.at(i + 1) == u'X')) {
    // Two's-complement reading in unsigned arithmetic: 64 bits at most.
    quint64 value = 0;
    for (qsizetype j = i + 2; j < n; ++j) {
      const int digit = hexDigitValue(t.at(j).unicode());
      if (digit < 0 || value > 0x0FFFFFFFFFFFFFFFULL)
        return std::nullopt;
      value = (value << 4) | quint64(digit);
    }
    if (negative)
      value = ~value + 1;
    return qint64(value);
  }
  // Accumulate the magnitude as unsigned; the negative limit is one larger.
  const quint64 limit = negative ? quint64(kMax) + 1 : quint64(kMax);
  quint64 value = 0;
  for (qsizetype j = i; j < n; ++j) {
    const char16_t u = t.at(j).unicode();
    if (!isDigit(u))
      return std::nullopt;
    const quint64 digit = u - u'0';
    if (value > (limit - digit) / 10)
      return std::nullopt;
    value = value * 10 + digit;
  }
  if (negative)
    return value == quint64(kMax) + 1 ? kMin : -qint64(value);
  return qint64(value);
}

std::optional<double> parseTrimmedDouble(const QString& t) {
  if (t.isEmpty())
    return std::nullopt;
  qsizetype i = 0;
  const bool negative = skipSign(t, i);
  const QStringView rest = QStringView(t).mid(i);
  if (rest == u"Infinity")
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (rest == u"NaN")
    return std::numeric_limits<double>::quiet_NaN();

  const qsizetype n = t.size();
  std::string intDigits, fracDigits, expDigits;
  bool expNegative = false;
  while (i < n && isDigit(t.at(i).unicode()))
    intDigits.push_back(char(t.at(i++).unicode()));
  if (i < n && t.at(i) == u'.') {
    ++i;
    while (i < n && isDigit(t.at(i).unicode()))
      fracDigits.push_back(char(t.at(i++).unicode()));
  }
  if (intDigits.empty() && fracDigits.empty())
    return std::nullopt;
  if (i < n && (t.at(i) == u'e' || t.at(i) == u'E')) {
    ++i;
    if (i < n && (t.at(i) == u'+' || t.at(i) == u'-'))
      expNegative = t.at(i++) == u'-';
    while (i < n && isDigit(t.at(i).unicode()))
      expDigits.push_back(char(t.at(i++).unicode()));
    if (expDigits.empty())
      return std::nullopt;
  }
  if (i != n)
    return std::nullopt;

  std::string text = (intDigits.empty() ? std::string("0") : intDigits) + '.' +
                     (fracDigits.empty() ? std::string("0") : fracDigits);
  if (!expDigits.empty())
    text += std::string(expNegative ? "e-" : "e+") + expDigits;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Decide between overflow and underflow from the decimal magnitude.
    const auto firstNonZero = intDigits.find_first_not_of('0');
    qint64 order = firstNonZero != std::string::npos ? qint64(intDigits.size() - firstNonZero)
                                                     : -qint64(fracDigits.find_first_not_of('0'));
    qint64 exponent = 0;
    for (char c : expDigits)
      exponent = std::min<qint64>(exponent * 10 + (c - '0'), 1'000'000'000);
    order += expNegative ? -exponent : exponent;
    value = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<qint64> intTryParse(const QString& text) {
  return parseTrimmedInt(trim(text));
}

std::optional<double> doubleTryParse(const QString& text) {
  return parseTrimmedDouble(trim(text));
}

std::optional<Num> numTryParse(const QString& text) {
  const QString t = trim(text);
  if (const auto i = parseTrimmedInt(t))
    return Num{true, *i, double(*i)};
  if (const auto d = parseTrimmedDouble(t))
    return Num{false, 0, *d};
  return std::nullopt;
}

qint64 doubleToInt(double x) {
  if (std::isnan(x))
    return 0;
  if (x >= 9223372036854775808.0)
    return kMax;
  if (x <= -9223372036854775808.0)
    return kMin;
  return qint64(x);
}

int toInt32(qint64 v) {
  return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool isIntegerNumber(const QJsonValue& v) {
  return v.isDouble() && v.toVariant().typeId() == QMetaType::LongLong;
}

qint64 numToInt(const QJsonValue& v) {
  if (isIntegerNumber(v))
    return v.toInteger();
  return v.isDouble() ? doubleToInt(v.toDouble()) : 0;
}

QString doubleToString(double x) {
  if (std::isnan(x))
    return QStringLiteral("NaN");
  if (std::isinf(x))
    return x > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  if (x == 0)
    return std::signbit(x) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

  // Shortest round-trip digits, as d1.d2...dk e(n-1).
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  const std::string sci(buf, result.ptr);
  const auto ePos = sci.find('e');
  std::string digits = sci.substr(0, ePos);
  if (digits.size() > 1)
    digits.erase(1, 1);
  const int k = int(digits.size());
  const int n = std::stoi(sci.substr(ePos + 1)) + 1;

  std::string out;
  if (k <= n && n <= 21) {
    out = digits + std::string(n - k, '0') + ".0";
  } else if (0 < n && n <= 21) {
    out = digits.substr(0, n) + '.' + digits.substr(n);
  } else if (-6 < n && n <= 0) {
    out = "0." + std::string(-n, '0') + digits;
  } else {
    out = digits.substr(0, 1);
    if (k > 1)
      out += '.' + digits.substr(1);
    const int e = n - 1;
    out += e > 0 ? "e+" : "e-";
    out += std::to_string(std::abs(e));
  }
  if (x < 0)
    out.insert(out.begin(), '-');
  return QString::fromLatin1(out);
}

}  // namespace davad::dart
