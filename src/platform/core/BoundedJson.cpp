/*
 * Turns JSON text or a file into a document, refusing input that is too large, too deep or
 * malformed. A file is gathered in chunks and handed to the text parser, which runs nlohmann's SAX
 * events through a class that tracks nesting and position before passing them to the DOM builder.
 * An event that returns false ends the parse, and the recorded error goes to the caller. The
 * document is built aside and moved out only on success.
 */
#include "platform/core/BoundedJson.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

namespace lq {
namespace {

using Json = nlohmann::json;

// Builds the document through nlohmann's own DOM builder while it keeps count of the nesting and of
// where in the document the reader is, so a refusal can say where.
class BoundedSax {
  public:
    BoundedSax(Json& result, int maxDepth) : dom_(result, false), maxDepth_(maxDepth) {}

    bool null() { return Value() && dom_.null(); }
    bool boolean(bool v) { return Value() && dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return Value() && dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value() && dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const std::string& s) {
        return Value() && dom_.number_float(v, s);
    }
    bool string(std::string& v) { return Value() && dom_.string(v); }
    bool binary(Json::binary_t& v) { return Value() && dom_.binary(v); }
    bool start_object(std::size_t n) { return Open(false) && dom_.start_object(n); }
    bool key(std::string& k) {
        if (!frames_.empty()) frames_.back().key = k;
        return dom_.key(k);
    }
    bool end_object() { return Close() && dom_.end_object(); }
    bool start_array(std::size_t n) { return Open(true) && dom_.start_array(n); }
    bool end_array() { return Close() && dom_.end_array(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: …" -> "parse error at …"
        if (auto at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
        error_ = "not valid JSON (" + what + ")";
        // The value being read when it failed is the one after the last complete one.
        if (!frames_.empty()) error_ += " at " + Path(/*reading=*/true);
        return false;
    }

    const std::string& error() const { return error_; }

  private:
    struct Frame {
        bool array;
        long index = -1;
        std::string key;
    };
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    int maxDepth_;
    std::vector<Frame> frames_;
    std::string error_;

    // Advances the position inside an array before the value reaches the builder, so the innermost
    // index names the value at hand. Object members are located by the name stored in key()
    // instead.
    bool Value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return true;
    }
    // The container counts as an element of its parent before the depth check, so the path names
    // the refused one. With maxDepth 2, "[[[" fails at the third bracket with the path /0/0.
    bool Open(bool array) {
        Value();
        if (int(frames_.size()) >= maxDepth_) {
            error_ = "nested deeper than " + std::to_string(maxDepth_) + " levels at " + Path();
            return false;
        }
        frames_.push_back(Frame{array, -1, {}});
        return true;
    }
    bool Close() {
        if (!frames_.empty()) frames_.pop_back();
        return true;
    }
    std::string Path(bool reading = false) const {
        std::string p;
        for (size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            // A value that failed to parse never reached Value(), so the innermost index is one
            // behind: in [1, x] it is still 0 and the path must say /1. Outer frames were already
            // counted when their child opened.
            long index = f.index + (reading && i + 1 == frames_.size() ? 1 : 0);
            p += "/" + (f.array ? std::to_string(std::max(0L, index)) : JsonPointerToken(f.key));
        }
        return p.empty() ? "/" : p;
    }
};

} // namespace

bool ParseBoundedJson(std::string_view text, nlohmann::json& out, std::string& error,
                      const JsonLimits& limits) {
    if (text.size() > limits.maxBytes) {
        error = "larger than " + std::to_string(limits.maxBytes) + " bytes";
        return false;
    }
    Json result;
    BoundedSax sax(result, limits.maxDepth);
    bool ok = false;
    // Exceptions thrown while the document is built, such as a failed allocation, become an
    // ordinary refusal.
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &sax);
    } catch (const std::exception& e) {
        error = std::string("not valid JSON (") + e.what() + ")";
        return false;
    }
    if (!ok) {
        error = sax.error().empty() ? "not valid JSON" : sax.error();
        return false;
    }
    out = std::move(result);
    return true;
}

bool ReadBoundedJsonFile(const std::string& path, nlohmann::json& out, std::string& error,
                         const JsonLimits& limits) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return false;
    }
    std::string text;
    char buf[65536];
    // On a short last chunk read() fails but gcount() still holds its bytes, so both are tested.
    // Checking the size after each chunk stops a huge file at most one buffer past the limit.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, std::size_t(in.gcount()));
        if (text.size() > limits.maxBytes) {
            error = "larger than " + std::to_string(limits.maxBytes) + " bytes";
            return false;
        }
    }
    // Reaching the end sets eofbit and failbit but not badbit, so a normal end of file passes this
    // test.
    if (in.bad()) {
        error = "cannot be read";
        return false;
    }
    return ParseBoundedJson(text, out, error, limits);
}

std::string JsonPointerToken(const std::string& key) {
    std::string out;
    // A single pass keeps the "~" of an escape from being escaped again: "a/b~c" becomes
    // "a~1b~0c".
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

bool FitsFloat(const nlohmann::json& v) {
    if (v.is_number_integer()) return true; // every 64-bit integer is below FLT_MAX
    if (!v.is_number_float()) return false;
    // 1e39 is finite as a double but is refused here; 1e-50 passes and would be stored as 0.
    double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max());
}

} // namespace lq
