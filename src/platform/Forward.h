#pragma once
// Forward declarations of engine types, so game headers can name them without pulling in modules.
namespace lq {
class Sprite;
class Texture;
class Material;
class RenderTexture;
class Camera;
class SpriteRenderer;
class PolylineRenderer;
class MeshRenderer;
class Rigidbody;
class Collider;
class Rigidbody2D;
class DistanceJoint2D;
class FixedJoint2D;
class Rope;
class RopeSegment;
class SkeletonAnimation;
class AudioSource;
class AudioClip;
class VideoPlayer;
class RectTransform;
class Image;
class Text;
class Button;
class ScrollRect;
class CanvasScaler;
class CanvasGroup;
} // namespace lq
