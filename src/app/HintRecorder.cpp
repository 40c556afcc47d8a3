/*
 * Turns a solution played by hand into a stored hint path by editing the level's JSON text in
 * place. Begin prepares the live objects and remembers the hint hand's path of names; Poll then
 * waits for children to appear under the hint hand, copies their positions and gives the file's
 * text to ReplaceNodeChildren. That function walks the parsed JSON and the raw text in step: the
 * parsed tree resolves names, and Spans finds the matching bytes. RecordHint and PollRecordHint
 * share one recorder, so arming it again drops the earlier recording.
 */
#include "app/HintRecorder.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/GameController.h"
#include "level/DragHand.h"
#include "level/LevelContent.h"
#include "level/handHint.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/storage/AtomicFile.h"

namespace lq {

namespace {

// Byte spans of a JSON text, so one value can be replaced without reformatting the rest.
class Spans {
  public:
    explicit Spans(const std::string& s) : s_(s) {}

    size_t Ws(size_t p) const {
        while (p < s_.size() && (s_[p] == ' ' || s_[p] == '\n' || s_[p] == '\r' || s_[p] == '\t'))
            ++p;
        return p;
    }
    // End (one past) of the string starting at p ('"'), npos if unterminated.
    size_t StringEnd(size_t p) const {
        for (size_t i = p + 1; i < s_.size(); ++i) {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string: for "a\"b" starting at 0 the result is 6, one past the last quote.
            if (s_[i] == '\\')
                ++i;
            else if (s_[i] == '"')
                return i + 1;
        }
        return std::string::npos;
    }
    // End of the value starting at p (no leading whitespace), npos on malformed text.
    size_t ValueEnd(size_t p) const {
        if (p >= s_.size()) return std::string::npos;
        char c = s_[p];
        if (c == '"') return StringEnd(p);
        if (c == '{' || c == '[') {
            // One counter serves both kinds of bracket without checking that they pair up;
            // ReplaceNodeChildren has parsed the text as JSON before it scans, so they do.
            int depth = 0;
            for (size_t i = p; i < s_.size(); ++i) {
                char d = s_[i];
                if (d == '"') {
                    // Brackets inside strings must not count, so the string is skipped whole.
                    // StringEnd already points past the closing quote and the loop adds one more,
                    // hence the step back.
                    i = StringEnd(i);
                    if (i == std::string::npos) return i;
                    --i;
                } else if (d == '{' || d == '[') {
                    ++depth;
                } else if (d == '}' || d == ']') {
                    if (--depth == 0) return i + 1;
                }
            }
            return std::string::npos;
        }
        // Numbers, true, false and null run up to the next comma, closing bracket or whitespace;
        // an empty run means that no value stands here.
        size_t i = p;
        while (i < s_.size() && s_[i] != ',' && s_[i] != '}' && s_[i] != ']' && s_[i] != ' ' &&
               s_[i] != '\n' && s_[i] != '\r' && s_[i] != '\t')
            ++i;
        return i == p ? std::string::npos : i;
    }
    // The value of `key` in the object starting at p ('{'). False if absent; `close` is then the
    // position of the object's closing brace.
    bool Member(size_t p, const std::string& key, size_t& vb, size_t& ve, size_t& close) const {
        if (p >= s_.size() || s_[p] != '{') return false;
        size_t i = Ws(p + 1);
        while (i < s_.size() && s_[i] != '}') {
            if (s_[i] != '"') return false;
            size_t ke = StringEnd(i);
            if (ke == std::string::npos) return false;
            std::string k;
            try {
                // The JSON parser decodes the key, quotes included, so a key written with escapes
                // still equals its plain form.
                k = nlohmann::json::parse(s_.substr(i, ke - i)).get<std::string>();
            } catch (...) {
                return false;
            }
            i = Ws(ke);
            if (i >= s_.size() || s_[i] != ':') return false;
            i = Ws(i + 1);
            size_t e = ValueEnd(i);
            if (e == std::string::npos) return false;
            if (k == key) {
                vb = i;
                ve = e;
                return true;
            }
            i = Ws(e);
            if (i < s_.size() && s_[i] == ',') i = Ws(i + 1);
        }
        // Reached only when the walk ends without a match. The early exits leave `close`
        // untouched, so a caller that presets it to 0 can tell a missing key from malformed text.
        close = i;
        return false;
    }
    // Span of element `index` of the array starting at p ('[').
    bool Element(size_t p, size_t index, size_t& vb, size_t& ve) const {
        if (p >= s_.size() || s_[p] != '[') return false;
        size_t i = Ws(p + 1);
        // Values are stepped over one by one. In [10, 20] with index 1, the first value ends at 3,
        // the comma and space lead to 5, and the span is 5 to 7.
        for (size_t n = 0; i < s_.size() && s_[i] != ']'; ++n) {
            size_t e = ValueEnd(i);
            if (e == std::string::npos) return false;
            if (n == index) {
                vb = i;
                ve = e;
                return true;
            }
            i = Ws(e);
            if (i < s_.size() && s_[i] == ',') i = Ws(i + 1);
        }
        return false;
    }
    // Indentation (spaces) of the line holding position p.
    size_t IndentAt(size_t p) const {
        // Counts from the start of the line, not from p, so any position in a line gives the same
        // result. A tab ends the count.
        size_t b = s_.rfind('\n', p);
        b = b == std::string::npos ? 0 : b + 1;
        size_t i = b;
        while (i < s_.size() && s_[i] == ' ')
            ++i;
        return i - b;
    }

  private:
    const std::string& s_;
};

// Name a template node is built with: its own, else its prefab's root name.
std::string NodeName(const nlohmann::json& n) {
    if (n.contains("name") && n["name"].is_string()) return n["name"].get<std::string>();
    // A prefab's root may itself only refer to another prefab, so the lookup repeats until a name
    // turns up.
    if (n.contains("prefab") && n["prefab"].is_string()) {
        if (auto p = Resources::LoadJson(n["prefab"].get<std::string>())) return NodeName(*p);
    }
    return "";
}

std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", double(v));
    std::string s = buf;
    // The decimal point stops the trimming, so 100 goes from "100.000" to "100." and then "100",
    // keeping its own zeros. 1.5 becomes "1.5", and -0.0001 is rounded to "-0.000", trimmed to
    // "-0" and written as "0".
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

// `indent` is that of the line holding the "children" key: the closing bracket lines up with it
// and the points sit one space deeper. The opening bracket gets no padding because it follows the
// key on the same line.
std::string PointsArray(const std::vector<Vector3>& points, size_t indent) {
    if (points.empty()) return "[]";
    std::string pad(indent + 1, ' ');
    std::string out = "[\n";
    for (size_t i = 0; i < points.size(); ++i) {
        out += pad + "{\"name\": \"p" + std::to_string(i) + "\", \"transform\": {\"position\": [" +
               Num(points[i].x) + ", " + Num(points[i].y) + ", 0]}}";
        out += i + 1 < points.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + "]";
    return out;
}

// Climbs from `go` and puts each name in front, so the path reads from the top down. It is empty
// when `go` is the root itself.
std::vector<std::string> PathFromRoot(GameObject* root, GameObject* go) {
    std::vector<std::string> path;
    for (Transform* t = go->transform(); t && t != root->transform(); t = t->parent())
        path.insert(path.begin(), t->gameObject()->name);
    return path;
}

// Depth first, with t itself tested before its children; the first match wins when names repeat.
Transform* FindByName(Transform* t, const std::string& name) {
    if (t->gameObject()->name == name) return t;
    for (int i = 0; i < t->childCount(); ++i)
        if (Transform* f = FindByName(t->GetChild(i), name)) return f;
    return nullptr;
}

HintRecorder g_programRecorder;

} // namespace

bool ReplaceNodeChildren(const std::string& text, const std::vector<std::string>& objectPath,
                         const std::vector<Vector3>& points, std::string& out, std::string& error) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        error = std::string("not JSON: ") + e.what();
        return false;
    }
    Spans sp(text);
    // `at` (a byte position) and `cur` (a parsed node) must always denote the same node; each
    // round of the loop moves both down one level.
    size_t at = sp.Ws(0);
    const nlohmann::json* cur = &j;
    std::string where;
    for (const std::string& name : objectPath) {
        where += "/" + name;
        if (!cur->is_object() || !cur->contains("children") || !(*cur)["children"].is_array()) {
            error = "no node \"" + where + "\" (its parent has no children)";
            return false;
        }
        const auto& kids = (*cur)["children"];
        // An index equal to the size means not found. Among siblings of the same name the first is
        // taken.
        size_t index = kids.size();
        for (size_t i = 0; i < kids.size(); ++i)
            if (NodeName(kids[i]) == name) {
                index = i;
                break;
            }
        if (index == kids.size()) {
            error = "no node \"" + where + "\"";
            return false;
        }
        size_t vb, ve, close, eb, ee;
        if (!sp.Member(at, "children", vb, ve, close) || !sp.Element(vb, index, eb, ee)) {
            error = "cannot find \"" + where + "\" in the text";
            return false;
        }
        at = eb;
        cur = &kids[index];
    }
    // `close` starts at 0, where parsed JSON cannot hold a closing brace, so the check further
    // down catches a walk that never reached the node's end.
    size_t vb, ve, close = 0;
    if (sp.Member(at, "children", vb, ve, close)) {
        out = text.substr(0, vb) + PointsArray(points, sp.IndentAt(vb)) + text.substr(ve);
        return true;
    }
    if (close >= text.size() || text[close] != '}') {
        error = "malformed node \"" + where + "\"";
        return false;
    }
    // No children yet: append the key before the node's closing brace.
    size_t indent = sp.IndentAt(at) + 1;
    // An empty node takes no comma before its first key. The whitespace before the brace is cut
    // and written anew, so the comma follows the last value directly and the brace returns to the
    // node's indentation: with the node at 4 spaces, "children" gets 5 and its points 6.
    bool empty = sp.Ws(at + 1) == close;
    size_t last = close;
    while (last > at && (text[last - 1] == ' ' || text[last - 1] == '\n' || text[last - 1] == '\r' ||
                         text[last - 1] == '\t'))
        --last;
    std::string insert = std::string(empty ? "" : ",") + "\n" + std::string(indent, ' ') +
                         "\"children\": " + PointsArray(points, indent) + "\n" + std::string(indent - 1, ' ');
    out = text.substr(0, last) + insert + text.substr(close);
    return true;
}

bool HintRecorder::Begin(GameObject* levelRoot, int level, std::string& error,
                         const std::string& templateFile) {
    // Reset first, so that a failed Begin leaves the recorder Idle rather than in the state of an
    // earlier recording.
    state_ = State::Idle;
    points_.clear();
    if (!levelRoot) {
        error = "record hint: no level instance";
        return false;
    }
    auto* content = levelRoot->GetComponent<LevelContent>();
    DragHand* hand = levelRoot->GetComponentInChildren<DragHand>(true);
    // The level's own hint reference comes first; the hand's is the fallback.
    handHint* hint = content ? content->ObjHint.get() : nullptr;
    if (!hint && hand) hint = hand->ObjectHint.get();
    if (!hand || !hint) {
        error = "record hint: level " + std::to_string(level) + " has no " + (hand ? "hint hand" : "hand");
        return false;
    }
    hand->CreatHint = true;
    hint->CheckHint = false;
    Transform* ht = hint->transform();
    // The old points must be gone at once, because Poll takes any child as the recorded solution
    // and would save them again. Going backwards keeps the remaining indices valid as children
    // disappear.
    for (int i = ht->childCount() - 1; i >= 0; --i)
        Scene::DestroyImmediate(ht->GetChild(i)->gameObject());
    if (!hint->PosTarGet) {
        if (Transform* t = FindByName(levelRoot->transform(), "target")) hint->PosTarGet = t;
    }
    if (hint->PosTarGet) hint->PosTarGetSave = hint->PosTarGet->position();
    // The hint hand has to start to listen; it is inactive in playable templates.
    hint->gameObject()->SetActive(true);

    root_ = levelRoot;
    hand_ = hand;
    hint_ = hint;
    // Taken while the objects are alive; these names have to match those NodeName reads from the
    // template.
    hintPath_ = PathFromRoot(levelRoot, hint->gameObject());
    file_ = templateFile.empty() ? Resources::FullPath("Level/lv" + std::to_string(level) + ".json")
                                 : templateFile;
    state_ = State::Waiting;
    return true;
}

HintRecorder::State HintRecorder::Poll(std::string& error) {
    // Saved and Failed stay until the next Begin, so polling on does not write the file twice.
    if (state_ != State::Waiting) return state_;
    handHint* hint = hint_.get();
    if (!hint || !root_) {
        error = "record hint: the level was closed before a solution was recorded";
        return state_ = State::Failed;
    }
    Transform* ht = hint->transform();
    if (ht->childCount() == 0) return state_;
    // The first frame with any child decides: the points present then are the whole recording.
    // Positions are local to the hint hand and z is dropped.
    points_.clear();
    for (int i = 0; i < ht->childCount(); ++i) {
        Vector3 p = ht->GetChild(i)->localPosition();
        points_.push_back({p.x, p.y, 0});
    }
    // Binary mode keeps line endings as they are, so the bytes outside the replaced array come
    // back unchanged.
    std::ifstream f(file_, std::ios::binary);
    if (!f) {
        error = "record hint: cannot read " + file_;
        return state_ = State::Failed;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    std::string out;
    if (!ReplaceNodeChildren(ss.str(), hintPath_, points_, out, error)) {
        // ReplaceNodeChildren has put its reason in `error`; the file name goes in front of it.
        error = "record hint: " + file_ + ": " + error;
        return state_ = State::Failed;
    }
    if (!AtomicFile::WriteWhole(file_, out, &error)) {
        error = "record hint: " + error;
        return state_ = State::Failed;
    }
    Log::Info("record hint: " + std::to_string(points_.size()) + " points saved to " + file_);
    return state_ = State::Saved;
}

bool RecordHint(int level, std::string& error) {
    GameController* gc = GameController::instance.get();
    LevelContent* lc = gc ? gc->currentLevel.get() : nullptr;
    if (!lc) {
        error = "record hint: no level is being played";
        return false;
    }
    // `level` only selects the template file and appears in messages. It is not compared with the
    // level being played, so a wrong number would put the points into another level's template.
    return g_programRecorder.Begin(lc->gameObject(), level, error);
}

HintRecorder::State PollRecordHint(std::string& error) {
    return g_programRecorder.Poll(error);
}

} // namespace lq
