/*
 * Runs trap components in a headless scene and checks what they do at chosen game times. The
 * MoveTrap tests share one fixture: Build wires the markers, guard and light, the test may then
 * change fields before the first frame, and stepping shows positions, spin and direction. The car
 * test follows a single object frame by frame and records each jump back to its start. Expected
 * events are checked shortly before and shortly after they are due, so a frame of drift does not
 * matter.
 */
#include "traps/MoveTrap.h"
#include "TrapTestSupport.h"
#include "traps/Otolv4.h"

namespace lqtest {
namespace {

// Rotation about z in degrees, in (-180, 180].
float SpinOf(GameObject* go) {
    // A reading of 350 becomes -10, so a small backward turn reads as a small negative number; 180
    // itself is kept.
    float z = go->transform()->eulerAngles().z;
    return z > 180 ? z - 360 : z;
}

class MoveTrapTest : public TrapScene {
  protected:
    // With withTrapMove false, trapMove stays empty and the trap has to find the guard by itself,
    // as the only child of its root. Fields are set after AddComponent, so no frame may run before
    // Build returns.
    void Build(bool withTrapMove) {
        root = Make("Mover");
        a = Make("A", {0, 0, 0});
        b = Make("B", {2, 0, 0});
        // The depth of 3 differs from both markers, so a later z of 0 shows that the trap
        // flattened it.
        guard = Make("Guard", {0, 0, 3}, root->transform());
        light = Make("Light");
        light->SetActive(false);
        flip = Make("Flip");
        flip->transform()->SetLocalScale({1, 1, 1});
        trap = root->AddComponent<MoveTrap>();
        trap->pos1 = a;
        trap->pos2 = b;
        trap->speed = 1;
        trap->timeDelay = 0.5f;
        trap->traffiLight = light;
        trap->contacScale = true;
        trap->objectScale = flip;
        if (withTrapMove) trap->trapMove = guard;
    }
    GameObject *root{}, *a{}, *b{}, *guard{}, *light{}, *flip{};
    MoveTrap* trap{};
};

TEST_F(MoveTrapTest, ShuttlesWithLightMirrorAndFlatZ) {
    Build(false);
    // The first leg is due at about 1/60 + 0.5 = 0.517 s, so 0.45 s is still before it and 0.6 s
    // after it.
    RunUntil(0.45);
    EXPECT_FALSE(trap->trapMove) << "nothing happens before the start step";
    EXPECT_FALSE(light->activeSelf());
    EXPECT_EQ(guard->transform()->position().z, 3);

    // Start ran at 1/60 s; the first leg begins timeDelay later, on child 0.
    RunUntil(0.6);
    EXPECT_EQ(trap->trapMove.get(), guard);
    EXPECT_TRUE(light->activeSelf());
    EXPECT_EQ(trap->dir, 1);
    EXPECT_EQ(guard->transform()->position().z, 0);
    EXPECT_GT(guard->transform()->position().x, 0);

    // 2 units at 1 unit/s: arrives at about 2.52 s.
    RunUntil(2.45);
    EXPECT_TRUE(light->activeSelf());
    EXPECT_LT(guard->transform()->position().x, 2);
    RunUntil(2.6);
    EXPECT_FALSE(light->activeSelf());
    EXPECT_FALSE(trap->contacMove);
    EXPECT_EQ(trap->dir, -1);
    EXPECT_EQ(trap->target.get(), a);
    EXPECT_NEAR(guard->transform()->position().x, 2, 0.005);
    // The scale's z started at 1, so the 0 shows that the turn writes it together with the
    // mirrored x.
    EXPECT_EQ(flip->transform()->localScale(), Vector3(-1, 1, 0));

    // Waits timeDelay at the end, then heads back with the light on.
    RunUntil(2.95);
    EXPECT_NEAR(guard->transform()->position().x, 2, 0.005);
    RunUntil(3.1);
    EXPECT_TRUE(light->activeSelf());
    EXPECT_LT(guard->transform()->position().x, 2);

    // The way back starts near 3.02 s and takes 2 s, so 5.2 s lies after the arrival and before
    // the next departure near 5.52 s.
    RunUntil(5.2);
    EXPECT_EQ(trap->dir, 1);
    EXPECT_EQ(trap->target.get(), b);
    EXPECT_EQ(flip->transform()->localScale(), Vector3(1, 1, 0));
    EXPECT_NEAR(guard->transform()->position().x, 0, 0.005);
}

TEST_F(MoveTrapTest, SpinFollowsSpeedAndReversesWithDir) {
    Build(true);
    auto* wheel = Make("Wheel");
    trap->trapRotate = wheel;
    trap->contacRotate = true;
    trap->speed = 0.5f; // 125 degrees per second
    scene.Frames(1);    // Start, and the first spin step
    // Taken after the start frame, so whatever that frame turned drops out of the difference.
    float first = SpinOf(wheel);
    scene.Frames(24); // 0.4 s
    EXPECT_NEAR(SpinOf(wheel) - first, 50, 0.5) << "spins in the positive sense before the first leg";
    EXPECT_EQ(SpinOf(guard), 0) << "trapRotate set: the moved object keeps its rotation";

    // Leg to pos2 ends after 4 s of travel; then dir is -1 and the spin runs backwards while waiting.
    RunUntil(4.6);
    ASSERT_EQ(trap->dir, -1);
    // The guard arrives at about 4.52 s and waits until about 5.02 s, so these six frames fall
    // wholly within the wait.
    float before = SpinOf(wheel);
    scene.Frames(6); // 0.1 s
    float delta = SpinOf(wheel) - before;
    // Undoes the jump at 180 degrees: from -175 to 172.5 the raw difference is 347.5, which
    // becomes -12.5.
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    EXPECT_NEAR(delta, -12.5f, 0.3f);
}

TEST_F(MoveTrapTest, MoveOffNeverMovesOrShowsLightButStillSpins) {
    Build(true);
    trap->contacMove = false;
    trap->contacRotate = true;
    trap->speed = 0.4f; // 100 degrees per second
    scene.Frames(1);
    // With trapRotate unset the spin goes to the guard itself. One second adds 100 degrees, which
    // stays below 180, so no wrap has to be undone here.
    float first = SpinOf(guard);
    scene.Frames(60);
    EXPECT_FALSE(light->activeSelf());
    EXPECT_FALSE(trap->target);
    EXPECT_EQ(guard->transform()->position(), Vector3(0, 0, 3));
    EXPECT_NEAR(SpinOf(guard) - first, 100, 0.5);
    RunUntil(5);
    EXPECT_FALSE(light->activeSelf());
    EXPECT_EQ(guard->transform()->position(), Vector3(0, 0, 3));
}

class CarTest : public TrapScene {};

TEST_F(CarTest, DrivesLinearlyAndRestartsEveryFiveSeconds) {
    auto* car = Make("Car", {-3, 2, 4});
    auto* oto = car->AddComponent<Otolv4>();
    oto->posx = 3;
    scene.Frames(1);
    EXPECT_EQ(oto->posStart, Vector2(-3, 2));
    EXPECT_EQ(car->transform()->position().z, 0);

    // The extra frame makes up for the one in which the car started, leaving 2.5 s of a 5 s run
    // from -3 to 3.
    RunUntil(2.5 + 1.0 / 60);
    EXPECT_NEAR(car->transform()->position().x, 0, 0.05) << "linear: half way at half time";

    std::vector<double> jumps;
    float last = car->transform()->position().x;
    while (Time::timeAsDouble() < 16) {
        scene.Step(1.0f / 60.0f);
        float x = car->transform()->position().x;
        // A normal frame moves the car forward by 6 / 300 = 0.02 units, so a drop of more than 1
        // can only be a restart.
        if (x < last - 1) {
            jumps.push_back(Time::timeAsDouble());
            EXPECT_FLOAT_EQ(x, -3);
            EXPECT_FLOAT_EQ(car->transform()->position().y, 2);
        }
        last = x;
    }
    // Restarts near 5, 10 and 15 s fit into the 16 s; a fourth would come near 20 s.
    ASSERT_EQ(jumps.size(), 3u);
    for (size_t i = 0; i < jumps.size(); ++i)
        EXPECT_NEAR(jumps[i], 5.0 * double(i + 1), 0.05);
}

} // namespace
} // namespace lqtest
