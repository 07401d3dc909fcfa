#pragma once
// The one property-list value: dictionary, array, string, integer, real,
// boolean, date or data (or null for "no value"). Files, the store, the app
// configuration, menu descriptions, levels and packets all travel as Values.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class Value {
public:
    enum class Type { Null, Dictionary, Array, String, Integer, Real, Boolean, Date, Data };

    using Dictionary = std::map<std::string, Value, std::less<>>;
    using Array = std::vector<Value>;
    using Data = std::vector<uint8_t>;
    // A point in time: seconds since 2001-01-01 00:00:00 UTC, as plists count.
    struct Date {
        double seconds = 0;
        bool operator==(const Date& o) const { return seconds == o.seconds; }
        // Converts from and to seconds since the Unix epoch.
        static Date fromUnix(double unixSeconds) { return Date{unixSeconds - 978307200.0}; }
        double unixSeconds() const { return seconds + 978307200.0; }
        // "YYYY-MM-DDTHH:MM:SSZ", whole seconds, as XML plists store dates.
        std::string iso8601() const;
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : _v(b) {}
    Value(int i) : _v(int64_t(i)) {}
    Value(unsigned i) : _v(int64_t(i)) {}
    Value(long i) : _v(int64_t(i)) {}
    Value(long long i) : _v(int64_t(i)) {}
    Value(unsigned long i) : _v(int64_t(i)) {}
    Value(unsigned long long i) : _v(int64_t(i)) {}
    Value(double d) : _v(d) {}
    Value(float f) : _v(double(f)) {}
    Value(const char* s) : _v(std::string(s ? s : "")) {}
    Value(std::string s) : _v(std::move(s)) {}
    Value(std::string_view s) : _v(std::string(s)) {}
    Value(Dictionary d) : _v(std::move(d)) {}
    Value(Array a) : _v(std::move(a)) {}
    Value(Data d) : _v(std::move(d)) {}
    Value(Date d) : _v(d) {}

    static Value dictionary(std::initializer_list<std::pair<const std::string, Value>> items = {}) {
        return Value(Dictionary(items));
    }
    static Value array(std::initializer_list<Value> items = {}) { return Value(Array(items)); }

    Type type() const { return static_cast<Type>(_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isArray() const { return type() == Type::Array; }
    bool isString() const { return type() == Type::String; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isBoolean() const { return type() == Type::Boolean; }
    bool isDate() const { return type() == Type::Date; }
    bool isData() const { return type() == Type::Data; }

    // Strict views: the content when the value has that type, else an empty one.
    const Dictionary& asDictionary() const;
    const Array& asArray() const;
    const std::string& asString() const;
    const Data& asData() const;
    Date asDate() const;

    // Lenient readers, as data files are read: integers, reals, booleans and
    // numeric strings all read as numbers; anything else reads as 0 / NO.
    int64_t intValue() const;
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    bool boolValue() const;
    // Strings as they are, numbers and booleans as text, else "".
    std::string stringValue() const;

    // Dictionary access: the value under the key, or a null value.
    const Value& operator[](std::string_view key) const;
    const Value* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // Array access: the element, or a null value when out of range.
    const Value& operator[](size_t index) const;
    const Value& operator[](int index) const { return (*this)[static_cast<size_t>(index)]; }
    // Elements of an array or entries of a dictionary; 0 for anything else.
    size_t size() const;

    // Mutable access; a null value becomes an empty container first.
    Dictionary& mutableDictionary();
    Array& mutableArray();
    void set(std::string key, Value v) { mutableDictionary()[std::move(key)] = std::move(v); }
    void push(Value v) { mutableArray().push_back(std::move(v)); }
    void erase(std::string_view key);

    bool operator==(const Value& o) const { return _v == o._v; }
    bool operator!=(const Value& o) const { return !(*this == o); }

    // Readable multi-line text of the value (for tools and logs).
    std::string describe() const;

private:
    std::variant<std::monostate, Dictionary, Array, std::string, int64_t, double, bool, Date, Data> _v;
    void describeInto(std::string& out, int indent) const;
};

// Parses the leading number of a text as the platform's string-to-number
// conversions do: leading blanks, an optional sign, digits, an optional
// fraction and exponent; 0 when there is none.
double leadingDouble(std::string_view text);
int64_t leadingInteger(std::string_view text);
