#pragma once
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace lq {

class DragHand;
class handHint;

/// Hint-recording mode: a level instance plays with its hand's CreatHint on and its hint hand's
/// CheckHint off, so the player's real solution (drag, release over the target) is copied into the
/// hint hand as child points instead of being travelled. Once the points exist they are written back
/// into the level's template file as the hint hand's "children"; the rest of the file keeps its
/// bytes. Main thread only.
class HintRecorder {
  public:
    enum class State { Idle, Waiting, Saved, Failed };

    /// Arms `levelRoot`, a freshly built instance of template `level` (before its first frame):
    /// the hand records, the hint hand is active and listens, its old points are dropped. The file
    /// written is `templateFile`, or Resources::FullPath("Level/lvN.json") when empty. False with
    /// `error` set when the instance has no hand or no hint hand.
    bool Begin(GameObject* levelRoot, int level, std::string& error, const std::string& templateFile = "");
    /// Call once per frame after the scene's frame. Saves the template the first frame the hint hand
    /// holds its recorded points and then reports Saved; Failed (with `error`) when the level was
    /// destroyed or the file could not be written. Waiting until then; Idle when not armed.
    State Poll(std::string& error);
    State state() const { return state_; }
    /// The recorded points, local to the hint hand (after Saved).
    const std::vector<Vector3>& points() const { return points_; }

  private:
    Ref<GameObject> root_;
    Ref<DragHand> hand_;
    Ref<handHint> hint_;
    std::vector<std::string> hintPath_;
    std::string file_;
    std::vector<Vector3> points_;
    State state_ = State::Idle;
};

/// For the program's --record-hint N: arms the level the game controller is playing (it must be
/// template N and not have started yet). The program then calls PollRecordHint every frame.
bool RecordHint(int level, std::string& error);
/// State of the recorder armed by RecordHint (Idle when none).
HintRecorder::State PollRecordHint(std::string& error);

/// The template's text with the "children" of the node at `objectPath` (names from the root, the
/// root itself excluded) replaced by point nodes {"name": "p<i>", "transform": {"position": [x, y, 0]}}.
/// Nodes that come from a prefab and carry no name of their own are matched by the prefab root's
/// name. Everything outside that one array keeps its bytes. False with `error` when the text is not
/// a template or the node is missing.
bool ReplaceNodeChildren(const std::string& text, const std::vector<std::string>& objectPath,
                         const std::vector<Vector3>& points, std::string& out, std::string& error);

} // namespace lq
