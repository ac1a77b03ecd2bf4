#include "tools/content_builder/figure_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358979323846;
// How much a step toward the viewer moves a point down the screen: the ground is seen from
// above at a slant.
constexpr double kDepthSlant = 0.55;
// The size of a person in the world view: about 66 pixels from the feet to the crown.
constexpr double kHumanScale = 1.1;

double Rad(double degrees) {
    return degrees * kPi / 180.0;
}

struct Vec {
    double x = 0, y = 0, z = 0;  // body right, body forward, up (pixels)
};
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(Vec a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}

// A direction in the body's upright plane through the shoulder or hip: `swing` degrees
// forward from straight down, `out` degrees out to the side (`side` -1 left, +1 right).
Vec Limb(double swing, double out, int side, double length) {
    const double o = Rad(out), s = Rad(swing);
    return Vec{side * std::sin(o), std::sin(s) * std::cos(o), -std::cos(s) * std::cos(o)} * length;
}

// --- The drawing -------------------------------------------------------------------------

struct Colours {
    const char* fill;
    const char* far;  // the side turned away from the viewer
    const char* line;
};

constexpr Colours kSkin = {"#e0b090", "#b88a6c", "#3a2418"};
constexpr Colours kCloth = {"#d2d2d2", "#a6a6a6", "#3c3c3c"};
constexpr Colours kDarkCloth = {"#b4b4b4", "#8c8c8c", "#323232"};
constexpr Colours kLeather = {"#9a6438", "#764a28", "#2b1a0e"};
constexpr Colours kDarkLeather = {"#6a4424", "#52341a", "#1e120a"};
constexpr Colours kHair = {"#b0b0b0", "#909090", "#3a3a3a"};
constexpr Colours kSteel = {"#e0e4ec", "#b0b6c0", "#3a3e48"};
constexpr Colours kWood = {"#8a5a2b", "#6a4420", "#2b1d12"};
constexpr Colours kGrey = {"#8c8c8c", "#6e6e6e", "#262626"};
constexpr Colours kMail = {"#b4bac4", "#8a909a", "#2a2e36"};
constexpr Colours kHelmSteel = {"#aab2c0", "#848c9a", "#22262e"};
constexpr Colours kSurcoat = {"#2e50a8", "#203a7c", "#0e1a3a"};
constexpr Colours kGold = {"#e8c040", "#b8942c", "#4a3a10"};
// Drawn light so that a hue gives an apron its colour; unhued it is linen white.
constexpr Colours kLinen = {"#ecebe6", "#c6c5be", "#3c3c3c"};
constexpr Colours kPurseCloth = {"#c89a30", "#9a7424", "#3a2a08"};
constexpr Colours kIron = {"#54585f", "#3c4046", "#101114"};
constexpr Colours kWicker = {"#c09a5a", "#987844", "#4a3018"};
constexpr Colours kLoaf = {"#d8953e", "#b07430", "#5a3410"};
constexpr Colours kVelvet = {"#6e2c80", "#501f5e", "#1c0a22"};
constexpr Colours kLace = {"#f6f4ec", "#d2d0c6", "#4a4a44"};
constexpr Colours kCream = {"#eadcb4", "#c8ba94", "#4a3a18"};
// The baker's apron of unbleached linen, and the flour on it and on her: white, its edge only a
// shade darker, so that it lies on what it dusts as powder rather than cloth.
constexpr Colours kOatLinen = {"#dac8a4", "#b4a484", "#3c3428"};
constexpr Colours kFlour = {"#fbfaf6", "#e4e1d8", "#d8d4c8"};
// The orc's skin, in the greys that take its hue as the body's own skin does (a hue picks its
// shade by the red of a pixel, and these have the red of the skin's fill, far side and line).
constexpr Colours kOrcSkin = {"#e0e0e0", "#b8b8b8", "#3a3a3a"};
constexpr Colours kTusk = {"#f4ecd0", "#d4caa8", "#4a4030"};
constexpr Colours kHide = {"#7a4a2c", "#5c3620", "#1e1008"};
constexpr Colours kDarkHide = {"#5a3620", "#442818", "#180c06"};
constexpr Colours kRustyIron = {"#6e6660", "#524c46", "#141210"};
constexpr Colours kBladeSteel = {"#a4aab4", "#828892", "#22262e"};
constexpr Colours kFur = {"#4e3c2c", "#3c2e22", "#140e0a"};
// Polished plate, brighter than the guard's mail and helm, its lames a shade darker and the
// light caught on its ridges.
constexpr Colours kPlate = {"#d4dae4", "#9ca4b2", "#1c2028"};
constexpr Colours kPlateLame = {"#aab2be", "#848c9a", "#1c2028"};
constexpr Colours kPlateShine = {"#ffffff", "#dfe4ec", "#ffffff"};

// One shape of a frame, drawn in the order of its depth (nearer the viewer later).
struct Shape {
    double depth;
    int order;  // ties: the order they were added
    std::string svg;
};

class Sketch {
public:
    Sketch(double scale, double anchorX, double anchorY, int direction)
        : scale_(scale), ax_(anchorX), ay_(anchorY) {
        const double theta = Rad(-45.0 * direction);
        fwd_[0] = std::sin(theta);
        fwd_[1] = std::cos(theta);
        right_[0] = -std::cos(theta);
        right_[1] = std::sin(theta);
    }

    // Where a body point falls on the picture, and how near the viewer it is.
    void Project(Vec p, double& sx, double& sy, double& depth) const {
        const double gx = p.x * right_[0] + p.y * fwd_[0];
        const double gd = p.x * right_[1] + p.y * fwd_[1];
        lowest_ = std::max(lowest_, -p.z + kDepthSlant * gd);
        sx = ax_ + gx * scale_;
        sy = ay_ + (-p.z + kDepthSlant * (gd - back_)) * scale_;
        depth = gd;
    }
    // Moves the whole drawing `depth` away from the viewer: the world view cuts creatures and
    // corpses at their anchor's row, so nothing of them may come nearer than the anchor.
    void SetBack(double depth) { back_ = depth; }
    // How far below the anchor the lowest point drawn so far reaches (body units, before the
    // move back).
    double Lowest() const { return lowest_; }
    // How far below the anchor a body point falls on the picture, in body units.
    double Below(Vec p) const {
        const double gd = p.x * right_[1] + p.y * fwd_[1];
        return -p.z + kDepthSlant * gd;
    }
    // How far toward the viewer a body point `ahead` in front of the figure lies.
    double TowardViewer(double ahead) const { return ahead * fwd_[1]; }
    double SideTowardViewer(double half) const { return std::abs(half * right_[1]); }
    double Depth(Vec p) const {
        double sx, sy, d;
        Project(p, sx, sy, d);
        return d;
    }
    // Whether the body's right side (x > 0) is turned toward the viewer.
    bool RightIsNear() const { return right_[1] > 0.01; }
    bool LeftIsNear() const { return right_[1] < -0.01; }
    // How much of the front faces the viewer (-1 back .. 1 front).
    double Facing() const { return fwd_[1]; }

    void Segment(Vec a, Vec b, double width, const Colours& c, bool far, double bias = 0) {
        double ax, ay, ad, bx, by, bd;
        Project(a, ax, ay, ad);
        Project(b, bx, by, bd);
        char buffer[320];
        std::snprintf(buffer, sizeof buffer,
                      "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\" "
                      "stroke-width=\"%.2f\" stroke-linecap=\"round\"/>"
                      "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\" "
                      "stroke-width=\"%.2f\" stroke-linecap=\"round\"/>",
                      ax, ay, bx, by, c.line, (width + 1.6) * scale_, ax, ay, bx, by,
                      far ? c.far : c.fill, width * scale_);
        Add((ad + bd) / 2 + bias, buffer);
    }
    void Ball(Vec centre, double radius, const Colours& c, bool far, double bias = 0) {
        double x, y, d;
        Project(centre, x, y, d);
        char buffer[200];
        std::snprintf(buffer, sizeof buffer,
                      "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\" fill=\"%s\" stroke=\"%s\" "
                      "stroke-width=\"%.2f\"/>",
                      x, y, radius * scale_, far ? c.far : c.fill, c.line, 0.8 * scale_);
        Add(d + bias, buffer);
    }
    // A filled outline through body points.
    void Polygon(const std::vector<Vec>& points, const Colours& c, bool far, double bias = 0) {
        double depth = 0;
        const std::vector<std::pair<double, double>> screen = Screen(points, depth);
        Outline(screen, depth + bias, c, far);
    }
    // The outline around body points as seen (their convex hull): a skirt's cone looks like
    // one from every side.
    void Hull(const std::vector<Vec>& points, const Colours& c, bool far, double bias = 0) {
        double depth = 0;
        std::vector<std::pair<double, double>> p = Screen(points, depth);
        std::sort(p.begin(), p.end());
        auto cross = [](std::pair<double, double> o, std::pair<double, double> a,
                        std::pair<double, double> b) {
            return (a.first - o.first) * (b.second - o.second) -
                   (a.second - o.second) * (b.first - o.first);
        };
        std::vector<std::pair<double, double>> hull(2 * p.size());
        size_t n = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            while (n >= 2 && cross(hull[n - 2], hull[n - 1], p[i]) <= 0)
                --n;
            hull[n++] = p[i];
        }
        for (size_t i = p.size() - 1, lower = n + 1; i-- > 0;) {
            while (n >= lower && cross(hull[n - 2], hull[n - 1], p[i]) <= 0)
                --n;
            hull[n++] = p[i];
        }
        hull.resize(n > 0 ? n - 1 : 0);
        Outline(hull, depth + bias, c, far);
    }
    // A dot of plain colour (eyes, buckles), drawn over what lies at its depth.
    void Dot(Vec p, double radius, const char* colour, double bias = 0.05) {
        double x, y, d;
        Project(p, x, y, d);
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\" fill=\"%s\"/>",
                      x, y, radius * scale_, colour);
        Add(d + bias, buffer);
    }
    void Raw(double depth, const std::string& svg) { Add(depth, svg); }

    std::string Svg(int width, int height) {
        std::stable_sort(shapes_.begin(), shapes_.end(), [](const Shape& a, const Shape& b) {
            return a.depth < b.depth;
        });
        std::string out;
        char head[200];
        std::snprintf(head, sizeof head,
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                      "viewBox=\"0 0 %d %d\">",
                      width, height, width, height);
        out += head;
        for (const Shape& s : shapes_)
            out += s.svg;
        out += "</svg>";
        return out;
    }
    double Scale() const { return scale_; }

private:
    // Where body points fall on the picture; `depth` their mean nearness to the viewer.
    std::vector<std::pair<double, double>> Screen(const std::vector<Vec>& points,
                                                  double& depth) const {
        std::vector<std::pair<double, double>> screen;
        depth = 0;
        for (const Vec& p : points) {
            double x, y, d;
            Project(p, x, y, d);
            screen.push_back({x, y});
            depth += d / static_cast<double>(points.size());
        }
        return screen;
    }
    // A filled polygon through picture points.
    void Outline(const std::vector<std::pair<double, double>>& points, double depth,
                 const Colours& c, bool far) {
        std::string svg = "<polygon points=\"";
        char buffer[64];
        for (const auto& [x, y] : points) {
            std::snprintf(buffer, sizeof buffer, "%.2f,%.2f ", x, y);
            svg += buffer;
        }
        std::snprintf(buffer, sizeof buffer, "\" fill=\"%s\" stroke=\"%s\" ", far ? c.far : c.fill,
                      c.line);
        svg += buffer;
        std::snprintf(buffer, sizeof buffer, "stroke-width=\"%.2f\" stroke-linejoin=\"round\"/>",
                      0.8 * scale_);
        svg += buffer;
        Add(depth, std::move(svg));
    }
    void Add(double depth, std::string svg) {
        shapes_.push_back({depth, static_cast<int>(shapes_.size()), std::move(svg)});
    }

    double scale_, ax_, ay_;
    double fwd_[2], right_[2];
    double back_ = 0;
    mutable double lowest_ = 0;
    std::vector<Shape> shapes_;
};

// --- Human poses -------------------------------------------------------------------------

struct ArmPose {
    double swing = 0;  // forward from hanging down
    double out = 8;    // away from the body
    double elbow = 10;  // the forearm's further bend forward
};
struct LegPose {
    double swing = 0;
    double knee = 0;  // the shin's bend back from the thigh
    double out = 0;
};
struct HumanPose {
    ArmPose left, right;
    LegPose legLeft, legRight;
    double lean = 0;  // the trunk forward
    double fall = 0;  // the whole body about the feet: forward +, backward -
    double side = 0;  // moved to its right (+) or left
    double ahead = 0;  // moved forward
    double lift = 0;  // raised (a hop, a rider on the saddle)
    double bow = 0;   // the bow arm's draw, 0..1
    double grip = -65;  // a held weapon's turn up from the forearm's line, degrees
    bool riding = false;
};

// The walk's and the run's cycle: the shown frames loop over frames - 1.
double Phase(int frame, int frames) {
    const int cycle = frames > 2 ? frames - 1 : 1;
    return 2 * kPi * (frame % cycle) / cycle;
}

// 0..1 along an action of `frames` frames.
double Along(int frame, int frames) {
    return frames > 1 ? static_cast<double>(frame) / (frames - 1) : 0;
}

// A value that rises from a to b over [from, to] of t and stays.
double Ramp(double t, double from, double to, double a, double b) {
    if (t <= from) return a;
    if (t >= to) return b;
    return a + (b - a) * (t - from) / (to - from);
}

void Walk(HumanPose& p, double phase, double stride, double armSwing, double kneeLift) {
    const double s = std::sin(phase);
    p.legLeft.swing = stride * s;
    p.legRight.swing = -stride * s;
    // The leg that swings forward bends its knee as it passes under the body.
    p.legLeft.knee = kneeLift * std::max(0.0, std::cos(phase));
    p.legRight.knee = kneeLift * std::max(0.0, -std::cos(phase));
    p.left.swing = -armSwing * s;
    p.right.swing = armSwing * s;
    p.lift = std::abs(std::cos(phase)) * stride / 25.0;
}

// The guard of a fighter: knees bent, feet apart, arms up before the body.
void Guard(HumanPose& p) {
    p.legLeft = {8, 16, 6};
    p.legRight = {-12, 12, 6};
    p.right = {45, 10, 50};
    p.left = {35, 12, 60};
}

void Ride(HumanPose& p) {
    p.riding = true;
    p.legLeft = {70, 75, 18};
    p.legRight = {70, 75, 18};
    p.left = {25, 10, 40};
    p.right = {25, 10, 40};
    // Astride the saddle.
    p.lift = 4;
}

// A one-handed blow of the right arm: wind up (to the first third), strike (to two thirds),
// recover. `high` the raised swing, `low` where the blow ends, `elbow` its bend.
void Blow(HumanPose& p, double t, double high, double low, double elbow, double out) {
    const double swing = t < 0.34 ? Ramp(t, 0, 0.34, 30, high)
                                  : (t < 0.67 ? Ramp(t, 0.34, 0.67, high, low) : Ramp(t, 0.67, 1, low, 30));
    p.right = {swing, out, elbow};
    p.lean = t < 0.34 ? Ramp(t, 0, 0.34, 0, -6) : (t < 0.67 ? Ramp(t, 0.34, 0.67, -6, 14) : Ramp(t, 0.67, 1, 14, 2));
    p.legLeft = {18, 10, 4};
    p.legRight = {-14, 6, 4};
    p.left = {20, 14, 40};
}

HumanPose HumanPoseOf(int action, int frame, int frames) {
    HumanPose p;
    const double t = Along(frame, frames);
    const double phase = Phase(frame, frames);
    switch (action) {
        case 0:  // walking
            Walk(p, phase, 24, 22, 30);
            break;
        case 1:  // walking with a two-handed weapon or shield held before the body
            Walk(p, phase, 24, 0, 30);
            p.right = {40, 10, 40};
            p.left = {30, 14, 60};
            break;
        case 2:  // running
            Walk(p, phase, 38, 40, 70);
            p.left.elbow = p.right.elbow = 75;
            p.lean = 14;
            break;
        case 3:
            Walk(p, phase, 38, 0, 70);
            p.right = {45, 10, 45};
            p.left = {35, 14, 65};
            p.lean = 14;
            break;
        case 4:  // standing
        case 34:
            p.left = {2, 10, 8};
            p.right = {2, 10, 8};
            p.legLeft.out = p.legRight.out = 2;
            if (action == 34) p.side = frame == 1 ? 1 : 0;  // shifts its weight
            break;
        case 5:  // hands on the hips, looking about
            p.left = {-10, 40, 100};
            p.right = {-10, 40, 100};
            p.side = std::sin(phase) * 1.2;
            break;
        case 6:  // scratching its head
            p.right = {Ramp(t, 0, 0.4, 5, 150), 25, 120};
            if (t > 0.8) p.right.swing = Ramp(t, 0.8, 1, 150, 5);
            break;
        case 7:  // war stance
        case 8:
            Guard(p);
            break;
        case 15:  // walking in war mode
            Walk(p, phase, 22, 0, 30);
            p.right = {45, 10, 50};
            p.left = {35, 12, 60};
            break;
        case 9:  // one-handed slash
            Blow(p, t, 165, -15, 20, 18);
            break;
        case 10:  // one-handed thrust
            p.right = {t < 0.4 ? Ramp(t, 0, 0.4, 30, 10) : Ramp(t, 0.4, 0.7, 10, 90), 8,
                       t < 0.4 ? Ramp(t, 0, 0.4, 40, 90) : Ramp(t, 0.4, 0.7, 90, 0)};
            if (t > 0.7) p.right.swing = Ramp(t, 0.7, 1, 90, 35);
            p.lean = t < 0.4 ? -4 : Ramp(t, 0.4, 0.7, -4, 16);
            p.legLeft = {22, 12, 4};
            p.legRight = {-16, 6, 4};
            p.left = {15, 14, 40};
            break;
        case 11:  // one-handed bash, straight down from over the head
            Blow(p, t, 175, 20, 45, 6);
            break;
        case 12:  // two-handed bash
        case 13:  // two-handed slash
        case 14:  // two-handed thrust
        case 29:  // a mounted two-handed blow
            if (action == 14) {
                const double reach = t < 0.4 ? Ramp(t, 0, 0.4, 40, 20) : Ramp(t, 0.4, 0.7, 20, 85);
                p.right = {reach, 6, t < 0.4 ? 80 : Ramp(t, 0.4, 0.7, 80, 5)};
                p.lean = Ramp(t, 0.4, 0.7, -4, 18);
            } else {
                Blow(p, t, action == 13 ? 120 : 175, action == 13 ? -5 : 25, 40,
                     action == 13 ? 45 : 10);
            }
            p.left = p.right;
            p.left.out = std::max(0.0, p.right.out - 16);
            if (action == 29) Ride(p);
            break;
        case 18:  // shooting a bow: the left arm holds the bow out, the right draws
            p.left = {88, 6, 0};
            p.bow = t < 0.7 ? Ramp(t, 0, 0.6, 0, 1) : 0;
            p.right = {88, 4, 10 + 120 * p.bow};
            p.legLeft = {14, 6, 6};
            p.legRight = {-10, 4, 6};
            break;
        case 27:  // a mounted shot
            Ride(p);
            p.left = {88, 6, 0};
            p.bow = t < 0.7 ? Ramp(t, 0, 0.6, 0, 1) : 0;
            p.right = {88, 4, 10 + 120 * p.bow};
            break;
        case 26:  // a mounted blow
        case 28:
            Ride(p);
            if (action == 26) Blow(p, t, 165, -10, 25, 18);
            Ride(p);
            if (action == 26) p.right = HumanPoseOf(9, frame, frames).right;
            break;
        case 31:  // a punch with the right fist
            p.right = {t < 0.4 ? Ramp(t, 0, 0.4, 40, 20) : Ramp(t, 0.4, 0.6, 20, 88), 6,
                       t < 0.4 ? 100 : Ramp(t, 0.4, 0.6, 100, 0)};
            if (t > 0.6) p.right.swing = Ramp(t, 0.6, 1, 88, 40);
            p.left = {40, 10, 100};
            p.lean = Ramp(t, 0.4, 0.6, 0, 12);
            p.legLeft = {16, 12, 5};
            p.legRight = {-12, 8, 5};
            break;
        case 20: {  // hit: it reels back and comes up again
            const double hit = std::sin(kPi * t);
            p.lean = -22 * hit;
            p.ahead = -3 * hit;
            p.left = {-20 * hit, 30 * hit + 8, 20};
            p.right = {-20 * hit, 30 * hit + 8, 20};
            p.legLeft = {-10 * hit, 20 * hit, 2};
            p.legRight = {10 * hit, 10 * hit, 2};
            break;
        }
        case 30: {  // dodge: a step aside and back
            const double d = std::sin(kPi * t);
            p.side = -7 * d;
            p.lean = -8 * d;
            p.legLeft = {0, 10 * d, 12 * d};
            p.legRight = {0, 10 * d, 2};
            p.left = {20, 30 * d + 8, 60};
            p.right = {20, 10, 60};
            break;
        }
        case 21:  // dying, falling back
        case 22: {  // dying, falling forward
            const double down = Ramp(t, 0, 0.8, 0, 1);
            const double sign = action == 21 ? -1 : 1;
            p.fall = sign * 88 * down * down;
            // The arms fly out as it falls and lie beside it.
            p.left = {5, 8 + 40 * down, 10};
            p.right = {5, 8 + 45 * down, 10};
            p.legLeft = {15 * down, 30 * down, 4};
            p.legRight = {-5 * down, 10 * down, 4};
            p.lean = -sign * 10 * down;
            // The weapon falls with the hand, along the arm.
            p.grip = -65 * (1 - down);
            break;
        }
        case 23:  // riding: walking, running, standing
        case 24:
        case 25:
            Ride(p);
            if (action != 25) {
                const double bob = std::sin(phase) * (action == 24 ? 2.5 : 1.2);
                p.lift += bob;
                p.lean = action == 24 ? 10 : 4;
            }
            break;
        case 32:  // a bow from the waist
            p.lean = 45 * std::sin(kPi * t);
            p.left = {10, 8, 20};
            p.right = {10 + 30 * std::sin(kPi * t), 8, 70};
            break;
        case 33:  // a salute: the right hand to the brow
            p.right = {Ramp(t, 0, 0.3, 5, 100), 40, Ramp(t, 0, 0.3, 10, 120)};
            if (t > 0.75) p.right = {Ramp(t, 0.75, 1, 100, 5), 40, Ramp(t, 0.75, 1, 120, 10)};
            break;
        default:
            break;
    }
    return p;
}

// The joints of a posed human.
struct Skeleton {
    Vec pelvis, neck, head, chest;
    Vec shoulder[2], elbow[2], hand[2];  // [0] left, [1] right
    Vec hip[2], knee[2], ankle[2], toe[2];
    Vec armDir[2];  // the forearm's direction
    bool female = false;
};

Vec Pitch(Vec p, double degrees) {
    // Turns about the body's right axis through the ground point under it: up toward forward.
    const double f = Rad(degrees);
    return {p.x, p.y * std::cos(f) + p.z * std::sin(f), p.z * std::cos(f) - p.y * std::sin(f)};
}

Skeleton Pose(const HumanPose& p, bool female) {
    Skeleton s;
    s.female = female;
    const double hipHeight = 29 + p.lift;
    s.pelvis = {p.side, p.ahead, hipHeight};
    // The trunk leans about the pelvis.
    const Vec spine = Pitch({0, 0, 19}, p.lean);
    s.neck = s.pelvis + spine;
    s.chest = s.pelvis + spine * 0.6;
    s.head = s.neck + Pitch({0, 0.6, 6.5}, p.lean * 0.7);
    const double shoulderHalf = female ? 5.2 : 6.2;
    const double hipHalf = female ? 3.3 : 3.0;
    const ArmPose* arms[2] = {&p.left, &p.right};
    const LegPose* legs[2] = {&p.legLeft, &p.legRight};
    for (int i = 0; i < 2; ++i) {
        const int side = i == 0 ? -1 : 1;
        s.shoulder[i] = s.neck + Pitch({side * shoulderHalf, 0, -2}, p.lean);
        const ArmPose& a = *arms[i];
        // The arms swing with the trunk's lean.
        s.elbow[i] = s.shoulder[i] + Limb(a.swing + p.lean, a.out, side, 10.5);
        s.armDir[i] = Limb(a.swing + p.lean + a.elbow, a.out * 0.5, side, 1);
        s.hand[i] = s.elbow[i] + s.armDir[i] * 10;
        const LegPose& l = *legs[i];
        s.hip[i] = s.pelvis + Vec{side * hipHalf, 0, 0};
        s.knee[i] = s.hip[i] + Limb(l.swing, l.out, side, 14.5);
        s.ankle[i] = s.knee[i] + Limb(l.swing - l.knee, l.out, side, 14);
        // A rider's feet hang in the stirrups; a walker's stay above the ground.
        s.toe[i] = s.ankle[i] + Vec{0, 4, 0};
    }
    if (p.fall != 0) {
        for (Vec* v : {&s.pelvis, &s.neck, &s.head, &s.chest, &s.shoulder[0], &s.shoulder[1],
                       &s.elbow[0], &s.elbow[1], &s.hand[0], &s.hand[1], &s.hip[0], &s.hip[1],
                       &s.knee[0], &s.knee[1], &s.ankle[0], &s.ankle[1], &s.toe[0], &s.toe[1]})
            *v = Pitch(*v, p.fall);
        for (Vec& d : s.armDir)
            d = Pitch(d, p.fall);
        // What fell lies on the ground, not under it.
        double lowest = 0;
        for (const Vec* v : {&s.head, &s.hand[0], &s.hand[1], &s.neck, &s.pelvis})
            lowest = std::min(lowest, v->z - 3);
        for (Vec* v : {&s.pelvis, &s.neck, &s.head, &s.chest, &s.shoulder[0], &s.shoulder[1],
                       &s.elbow[0], &s.elbow[1], &s.hand[0], &s.hand[1], &s.hip[0], &s.hip[1],
                       &s.knee[0], &s.knee[1], &s.ankle[0], &s.ankle[1], &s.toe[0], &s.toe[1]})
            v->z -= lowest;
    }
    return s;
}

bool IsFar(const Sketch& k, int i) {
    return i == 0 ? !k.LeftIsNear() && k.RightIsNear() : !k.RightIsNear() && k.LeftIsNear();
}

// The limbs of one side: upper and lower arm or leg.
void Arm(Sketch& k, const Skeleton& s, int i, double upper, double lower, const Colours& c,
         double from = 0, double to = 1, double bias = 0) {
    const Vec a = s.shoulder[i], e = s.elbow[i], h = s.hand[i];
    auto at = [](Vec p, Vec q, double f) { return p + (q + p * -1) * f; };
    const bool far = IsFar(k, i);
    // from/to cover the arm from the shoulder (0) past the elbow (0.5) to the hand (1).
    if (from < 0.5) k.Segment(at(a, e, from * 2), at(a, e, std::min(1.0, to * 2)), upper, c, far, bias);
    if (to > 0.5) k.Segment(at(e, h, std::max(0.0, from * 2 - 1)), at(e, h, to * 2 - 1), lower, c, far, bias);
}

void Leg(Sketch& k, const Skeleton& s, int i, double upper, double lower, const Colours& c,
         double from = 0, double to = 1, double bias = 0) {
    const Vec a = s.hip[i], e = s.knee[i], h = s.ankle[i];
    auto at = [](Vec p, Vec q, double f) { return p + (q + p * -1) * f; };
    const bool far = IsFar(k, i);
    if (from < 0.5) k.Segment(at(a, e, from * 2), at(a, e, std::min(1.0, to * 2)), upper, c, far, bias);
    if (to > 0.5) k.Segment(at(e, h, std::max(0.0, from * 2 - 1)), at(e, h, to * 2 - 1), lower, c, far, bias);
}

// The ring of 12 points about `centre`, `halfWidth` across the body and `halfDepth` front to
// back.
void Ring(std::vector<Vec>& out, Vec centre, double halfWidth, double halfDepth) {
    for (int a = 0; a < 12; ++a) {
        const double t = a * kPi / 6;
        out.push_back(centre + Vec{std::cos(t) * halfWidth, std::sin(t) * halfDepth, 0});
    }
}

// A cone of cloth from a ring about `top` to a wider ring about `bottom` (skirts, robes).
void Cone(Sketch& k, Vec top, double topRadius, Vec bottom, double bottomRadius, const Colours& c,
          double bias) {
    std::vector<Vec> ring;
    for (int a = 0; a < 12; ++a) {
        const double t = a * kPi / 6;
        ring.push_back(top + Vec{std::cos(t) * topRadius, std::sin(t) * topRadius * 0.7, 0});
        ring.push_back(bottom + Vec{std::cos(t) * bottomRadius, std::sin(t) * bottomRadius * 0.8, 0});
    }
    k.Hull(ring, c, false, bias);
}

// The trunk: the outline around rings at the shoulders, the chest and the hips, so that it
// has breadth seen from the front and depth seen from the side.
void Trunk(Sketch& k, const Skeleton& s, double shoulderWiden, double hipWiden, double bottom,
           const Colours& c, double bias = 0) {
    const double shoulders = std::abs(s.shoulder[1].x - s.shoulder[0].x) / 2 + shoulderWiden;
    const double hips = std::abs(s.hip[1].x - s.hip[0].x) / 2 + hipWiden;
    std::vector<Vec> points;
    Ring(points, s.neck + Vec{0, 0, -1.2}, shoulders, 2.6);
    Ring(points, s.chest, (shoulders + hips) / 2, 3.4);
    Ring(points, s.pelvis + Vec{0, 0, -bottom}, hips, 3.0);
    points.push_back(s.neck + Vec{0, 0, 0.8});
    k.Hull(points, c, false, bias);
}

void Face(Sketch& k, const Skeleton& s) {
    if (k.Facing() < -0.3) return;
    // Eyes on the side of the head toward its front.
    for (int side : {-1, 1}) {
        const Vec eye = s.head + Vec{side * 1.9, 4.2, 0.8};
        if (k.Depth(eye) > k.Depth(s.head) - 0.5) k.Dot(eye, 0.55, "#2a1a12", 0.3);
    }
}

void HumanBody(Sketch& k, const Skeleton& s) {
    const Colours& c = kSkin;
    for (int i = 0; i < 2; ++i) {
        Leg(k, s, i, s.female ? 5.0 : 5.2, 3.6, c);
        k.Segment(s.ankle[i], s.toe[i], 2.8, c, IsFar(k, i));
        Arm(k, s, i, 3.4, 3.0, c);
        k.Ball(s.hand[i] + s.armDir[i] * 0.8, 1.7, c, IsFar(k, i), 0.2);
    }
    Trunk(k, s, s.female ? 0.8 : 1.4, s.female ? 1.8 : 1.0, 1.5, c);
    // Undergarment: a plain band at the hips so that the bare figure is dressed.
    k.Segment(s.hip[0] + Vec{0, 0, 1}, s.hip[1] + Vec{0, 0, 1}, 4.2, kDarkCloth, false, 0.1);
    if (s.female)
        k.Segment(s.chest + Vec{-2.4, 1, 1.5}, s.chest + Vec{2.4, 1, 1.5}, 3.4, kDarkCloth, false,
                  0.12);
    k.Segment(s.neck + Vec{0, 0, -1}, s.neck + Vec{0, 0, 2}, 2.8, c, false, 0.2);
    k.Ball(s.head, 4.6, c, false, 0.3);
    Face(k, s);
}

void Hair(Sketch& k, const Skeleton& s, FigurePart part) {
    const Colours& c = kHair;
    // What lies at the back of the head would cover the face of a figure turned to the viewer.
    const bool backShows = k.Facing() < 0.4;
    switch (part) {
        case FigurePart::kMohawk:
            k.Segment(s.head + Vec{0, 3, 4.6}, s.head + Vec{0, -4, 3.6}, 2.2, c, false, 0.4);
            return;
        case FigurePart::kLongHair:
            for (int side : {-1, 1})
                k.Segment(s.head + Vec{side * 4.3, -1.0, 1.0}, s.neck + Vec{side * 4.6, -1.5, -5},
                          2.2, c, false, 0.2);
            if (backShows)
                k.Segment(s.head + Vec{0, -3, 0}, s.neck + Vec{0, -3, -5}, 6.5, c, false, -1.5);
            break;
        case FigurePart::kPonyTail:
            if (backShows || k.Facing() < 0.9)
                k.Segment(s.head + Vec{0, -4.2, 1}, s.neck + Vec{0, -5.5, -3}, 2.6, c, false, -0.5);
            break;
        default:
            break;
    }
    // The crown over the top of the head down to the brow, the temples, and the back of the
    // head where it is seen.
    k.Segment(s.head + Vec{-2.0, -0.6, 3.4}, s.head + Vec{2.0, -0.6, 3.4}, 4.4, c, false, 0.35);
    for (int side : {-1, 1})
        k.Segment(s.head + Vec{side * 3.6, -0.6, 2.4}, s.head + Vec{side * 3.9, -1.2, 0}, 1.8, c,
                  false, 0.35);
    if (backShows)
        k.Segment(s.head + Vec{0, -2, 0.5}, s.head + Vec{0, -2.2, -2}, 6.0, c, false, 0.4);
}

void Beard(Sketch& k, const Skeleton& s, FigurePart part) {
    if (k.Facing() < -0.3) return;
    const Vec chin = s.head + Vec{0, 3.0, -2.6};
    switch (part) {
        case FigurePart::kGoatee:
            k.Segment(chin, chin + Vec{0, 0.5, -2.5}, 2.0, kHair, false, 0.5);
            break;
        case FigurePart::kBeard:
            k.Segment(chin + Vec{-1.5, 0, 1}, chin + Vec{1.5, 0, 1}, 4.2, kHair, false, 0.5);
            k.Segment(chin, chin + Vec{0, 0.6, -4}, 3.6, kHair, false, 0.5);
            break;
        default:
            k.Segment(chin + Vec{-1.8, 0, 1}, chin + Vec{1.8, 0, 1}, 3.4, kHair, false, 0.5);
            break;
    }
}

// A weapon in the right hand, along `dir` from the grip.
void HeldWeapon(Sketch& k, const Skeleton& s, FigurePart part, double turn) {
    const int i = 1;
    const Vec grip = s.hand[i] + s.armDir[i] * 0.8;
    // The blade stands up out of the fist: the forearm's direction turned up by a right angle.
    const Vec d = s.armDir[i];
    Vec blade = Pitch(d, turn);
    if (part == FigurePart::kSpear || part == FigurePart::kStaff)
        blade = d * 0.3 + Pitch(d, turn * 0.92) * 0.7;
    const bool far = IsFar(k, i);
    const double bias = 0.6;
    switch (part) {
        case FigurePart::kSword:
            k.Segment(grip + blade * -3, grip + blade * 1, 1.6, kDarkLeather, far, bias);
            k.Segment(grip + blade * 1 + Vec{-2.4, 0, 0}, grip + blade * 1 + Vec{2.4, 0, 0}, 1.4,
                      kSteel, far, bias + 0.01);
            k.Segment(grip + blade * 1.5, grip + blade * 19, 1.7, kSteel, far, bias + 0.02);
            break;
        case FigurePart::kMace:
            k.Segment(grip + blade * -2, grip + blade * 11, 1.5, kWood, far, bias);
            k.Ball(grip + blade * 12, 2.6, kSteel, far, bias + 0.02);
            break;
        case FigurePart::kStaff:
            k.Segment(grip + blade * -14, grip + blade * 24, 1.6, kWood, far, bias);
            break;
        case FigurePart::kSpear:
            k.Segment(grip + blade * -12, grip + blade * 26, 1.3, kWood, far, bias);
            k.Polygon({grip + blade * 25 + Vec{-1.2, 0, 0}, grip + blade * 31,
                       grip + blade * 25 + Vec{1.2, 0, 0}},
                      kSteel, far, bias + 0.02);
            break;
        default:
            break;
    }
}

// A round shield strapped to the left forearm, its face turned out from the body.
void ShieldOnArm(Sketch& k, const Skeleton& s) {
    const int i = 0;
    const Vec centre = s.elbow[i] + s.armDir[i] * 5 + Vec{-1.8, 0, 0};
    std::vector<Vec> rim;
    for (int a = 0; a < 16; ++a) {
        const double t = a * kPi / 8;
        rim.push_back(centre + Vec{0, std::cos(t) * 6.5, std::sin(t) * 7.5});
    }
    const bool far = IsFar(k, i);
    k.Hull(rim, kWood, far, 0.7);
    k.Segment(centre + Vec{0, 0, -7}, centre + Vec{0, 0, 7}, 1.2, kGrey, far, 0.71);
    k.Segment(centre + Vec{0, -6, 0}, centre + Vec{0, 6, 0}, 1.2, kGrey, far, 0.71);
    k.Ball(centre + Vec{-0.6, 0, 0}, 1.6, kSteel, far, 0.72);
}

void HeldBow(Sketch& k, const Skeleton& s, const HumanPose& p) {
    const int i = 0;
    const Vec grip = s.hand[i] + s.armDir[i] * 0.6;
    const bool far = IsFar(k, i);
    // The bow stands upright in the left fist, its belly toward the target; at rest it hangs
    // beside the leg.
    const bool raised = s.armDir[i].y > 0.5;
    const Vec up = raised ? Pitch(s.armDir[i], -90) : Vec{0, 0, 1};
    const Vec belly = raised ? s.armDir[i] : Vec{0, 1, 0};
    const Vec top = grip + up * 13 + belly * -3, bottom = grip + up * -13 + belly * -3;
    k.Segment(grip, top, 1.5, kWood, far, 0.6);
    k.Segment(grip, bottom, 1.5, kWood, far, 0.6);
    const Vec nock = p.bow > 0 ? s.hand[1] : grip + belly * -4;
    k.Segment(top, nock, 0.4, kCloth, far, 0.65);
    k.Segment(bottom, nock, 0.4, kCloth, far, 0.65);
}

// The picture's frame at the top of a shaft held in the hand: `At(along, out)` is the point
// `along` up the shaft's drawn line from `top` and `out` across it, away from the body. A head
// laid out in it shows broad from every side (one drawn edge-on would read as a stick).
class ShaftHead {
public:
    ShaftHead(Sketch& k, const Skeleton& s, Vec top, Vec below) : u_(k.Scale()) {
        double td, bx, by, bd, cx, cy, cd;
        k.Project(top, tx_, ty_, td);
        k.Project(below, bx, by, bd);
        k.Project(s.pelvis, cx, cy, cd);
        depth_ = td;
        ux_ = tx_ - bx;
        uy_ = ty_ - by;
        const double length = std::hypot(ux_, uy_);
        if (length < 0.5) {
            ux_ = 0;
            uy_ = -1;
        } else {
            ux_ /= length;
            uy_ /= length;
        }
        nx_ = -uy_;
        ny_ = ux_;
        if ((tx_ - cx) * nx_ + (ty_ - cy) * ny_ < 0) {
            nx_ = -nx_;
            ny_ = -ny_;
        }
    }
    std::string At(double along, double out) const {
        char b[48];
        std::snprintf(b, sizeof b, "%.2f,%.2f ", tx_ + (ux_ * along + nx_ * out) * u_,
                      ty_ + (uy_ * along + ny_ * out) * u_);
        return b;
    }
    // The end of a polygon's points: its fill (the far side's when `far`) and outline.
    std::string Close(const Colours& c, bool far) const {
        char tail[160];
        std::snprintf(tail, sizeof tail,
                      "\" fill=\"%s\" stroke=\"%s\" stroke-width=\"%.2f\" "
                      "stroke-linejoin=\"round\"/>",
                      far ? c.far : c.fill, c.line, 0.8 * u_);
        return tail;
    }
    double Depth() const { return depth_; }

private:
    double u_, tx_ = 0, ty_ = 0, depth_ = 0, ux_ = 0, uy_ = 0, nx_ = 0, ny_ = 0;
};

// The guard's halberd in the right hand: a long shaft with a spike, an axe blade and a back
// hook at its top. At rest (the forearm hanging) it stands upright on the ground beside the
// foot, its head above the helm; in a walk or a blow it is held out like a spear. The blade
// stands out away from the body, the hook toward it.
void HeldHalberd(Sketch& k, const Skeleton& s, double turn) {
    const int i = 1;
    const Vec grip = s.hand[i] + s.armDir[i] * 0.8;
    const Vec d = s.armDir[i];
    const bool resting = d.z < -0.6;
    const Vec shaft = resting ? Vec{0, 0.08, 1} : d * 0.3 + Pitch(d, turn * 0.92) * 0.7;
    const double down = resting ? std::max(1.0, grip.z) : 13;
    const double up = resting ? 63 - grip.z : 32;
    const bool far = IsFar(k, i);
    const double bias = 0.6;
    const Vec top = grip + shaft * up, below = grip + shaft * (up - 8);
    k.Segment(grip + shaft * -down, top, 1.5, kWood, far, bias);
    const ShaftHead head(k, s, top, below);
    auto at = [&](double along, double out) { return head.At(along, out); };
    const std::string tail = head.Close(kSteel, far);
    std::string svg = "<polygon points=\"" + at(-1.2, -0.9) + at(6.5, 0) + at(-1.2, 0.9) + tail;
    svg += "<polygon points=\"" + at(-1.5, 0.6) + at(0.5, 6.5) + at(-4, 7.5) + at(-8.5, 6.5) +
           at(-6.5, 0.6) + tail;
    svg += "<polygon points=\"" + at(-2.5, -0.6) + at(-3.5, -3.8) + at(-5, -0.6) + tail;
    k.Raw(head.Depth() + bias + 0.02, svg);
}

// The smith's hammer in the right hand, held as a weapon is: a short oak handle out of the fist
// and a heavy iron head across its top, laid out on the picture so that it shows broad from
// every side, its bright striking face away from the body.
void HeldSmithHammer(Sketch& k, const Skeleton& s, double turn) {
    const int i = 1;
    const Vec grip = s.hand[i] + s.armDir[i] * 0.8;
    const Vec handle = Pitch(s.armDir[i], turn);
    const bool far = IsFar(k, i);
    const double bias = 0.6;
    const Vec top = grip + handle * 11;
    k.Segment(grip + handle * -2, top, 1.7, kWood, far, bias);
    const ShaftHead head(k, s, top, grip);
    const std::string svg = "<polygon points=\"" + head.At(2.4, -3.4) + head.At(2.4, 4.2) +
                            head.At(-2.4, 4.2) + head.At(-2.4, -3.4) + head.Close(kIron, far) +
                            "<polygon points=\"" + head.At(2.8, 4.0) + head.At(2.8, 5.6) +
                            head.At(-2.8, 5.6) + head.At(-2.8, 4.0) + head.Close(kSteel, far);
    k.Raw(head.Depth() + bias + 0.02, svg);
}

// An orc's axe in the right hand, held as a weapon is: a thick haft out of the fist and across
// its top a broad crescent blade of dull iron, its bright edge away from the body, and a spike
// behind, laid out on the picture so that the blade shows broad from every side.
void HeldOrcAxe(Sketch& k, const Skeleton& s, double turn) {
    const int i = 1;
    const Vec grip = s.hand[i] + s.armDir[i] * 0.8;
    // At rest (the forearm hanging) it is carried with its head up before the shoulder.
    const Vec haft = Pitch(s.armDir[i], s.armDir[i].z < -0.6 ? turn * 1.8 : turn);
    const bool far = IsFar(k, i);
    const double bias = 0.6;
    const Vec top = grip + haft * 14;
    k.Segment(grip + haft * -3, top + haft * 1.5, 2.0, kWood, far, bias);
    const ShaftHead head(k, s, top, grip);
    auto at = [&](double along, double out) { return head.At(along, out); };
    const std::string edge = at(6.8, 7.6) + at(3.6, 9.6) + at(0, 10.0) + at(-3.6, 9.6) +
                             at(-6.8, 7.6);
    char edgeStyle[120];
    std::snprintf(edgeStyle, sizeof edgeStyle,
                  "\" fill=\"none\" stroke=\"#f4f6fa\" stroke-width=\"%.2f\" "
                  "stroke-linejoin=\"round\"/>",
                  1.1 * k.Scale());
    const std::string svg =
        "<polygon points=\"" + at(2.6, 0.6) + edge + at(-2.6, 0.6) + head.Close(kBladeSteel, far) +
        "<polyline points=\"" + edge + edgeStyle + "<polygon points=\"" + at(2.6, 0.6) +
        at(4.0, 5.0) + at(-4.0, 5.0) + at(-2.6, 0.6) + head.Close(kIron, far) +
        "<polygon points=\"" + at(1.3, -0.6) + at(-0.6, -5.0) + at(-1.3, -0.6) +
        head.Close(kIron, far);
    k.Raw(head.Depth() + bias + 0.02, svg);
}

// The provisioner's basket of loaves on the left arm: a wicker basket hanging from the fist by
// its arched handle, two golden loaves showing over its rim.
void BreadBasket(Sketch& k, const Skeleton& s) {
    const int i = 0;
    const bool far = IsFar(k, i);
    const Vec fist = s.hand[i] + s.armDir[i] * 0.6;
    const Vec rim = fist + Vec{0, 0.8, -4.2};
    for (int side : {-1, 1})
        k.Segment(fist, rim + Vec{side * 4.2, 0, 0}, 0.7, kWicker, far, 0.3);
    std::vector<Vec> basket;
    for (double w : {-4.6, 4.6})
        for (double t : {-2.4, 3.2})
            for (double h : {0.4, -5.2})
                basket.push_back(rim + Vec{h < 0 ? w * 0.8 : w, t, h});
    k.Hull(basket, kWicker, far, 0.3);
    k.Segment(rim + Vec{-4.2, 3.3, -2.2}, rim + Vec{4.2, 3.3, -2.2}, 0.5, kDarkLeather, far, 0.31);
    k.Ball(rim + Vec{-1.9, 0.6, 0.9}, 2.3, kLoaf, far, 0.32);
    k.Ball(rim + Vec{1.9, 1.2, 1.1}, 2.3, kLoaf, far, 0.33);
}

// The guard's kettle helm: a steel dome over the crown with a broad brim above the brow and a
// knob on top, the face left free under it.
void KettleHelm(Sketch& k, const Skeleton& s) {
    std::vector<Vec> brim, dome;
    for (int a = 0; a < 16; ++a) {
        const double t = a * kPi / 8;
        brim.push_back(s.head + Vec{std::cos(t) * 7.0, std::sin(t) * 6.6 - 0.4, 3.0});
        dome.push_back(s.head + Vec{std::cos(t) * 4.8, std::sin(t) * 4.8 - 0.4, 2.6});
    }
    dome.push_back(s.head + Vec{0, -0.4, 7.6});
    k.Hull(brim, kHelmSteel, true, 0.5);
    k.Hull(dome, kHelmSteel, false, 0.55);
    k.Segment(s.head + Vec{-1.5, 1.2, 6.6}, s.head + Vec{-3.2, 1.8, 4.4}, 0.9, kSteel, false,
              0.56);
    k.Ball(s.head + Vec{0, -0.4, 7.9}, 1.1, kHelmSteel, false, 0.57);
}

// A trade's apron: a bib from the chest and a skirt to the knees in front of the clothes, the
// strings round the waist and the neck.
void Apron(Sketch& k, const Skeleton& s) {
    const Vec knees = (s.knee[0] + s.knee[1]) * 0.5;
    // Seen from behind only its strings show: the layer is drawn over the body.
    if (k.Facing() < -0.2) {
        k.Segment(s.hip[0] + Vec{-2.0, -0.4, 3.2}, s.hip[1] + Vec{2.0, -0.4, 3.2}, 0.9, kLinen,
                  false, 0.14);
        k.Segment(s.pelvis + Vec{0, -3.2, 3.2}, s.pelvis + Vec{0.8, -3.4, 0.2}, 0.8, kLinen,
                  false, 0.15);
        return;
    }
    k.Polygon({s.neck + Vec{-2.3, 2.9, -2.4}, s.neck + Vec{2.3, 2.9, -2.4},
               s.pelvis + Vec{3.8, 3.6, 3.2}, knees + Vec{4.2, 3.9, -1.5},
               knees + Vec{-4.2, 3.9, -1.5}, s.pelvis + Vec{-3.8, 3.6, 3.2}},
              kLinen, false, 0.15);
    k.Segment(s.hip[0] + Vec{-2.0, 0.4, 3.2}, s.hip[1] + Vec{2.0, 0.4, 3.2}, 0.9, kLinen, false,
              0.14);
    for (int side : {-1, 1})
        k.Segment(s.neck + Vec{side * 2.2, 2.7, -2.2}, s.neck + Vec{side * 1.5, 0.8, 0.8}, 0.7,
                  kLinen, false, 0.14);
}

// The baker's apron: a wide bib to the shoulders and a skirt past the knees, of unbleached linen
// so that the flour shows on it, white where she wipes her hands and dusted down its front; the
// flour lies on her bare forearms and her hands too. Drawn with this layer, over the body's, the
// flour goes only on an arm the body does not hide.
void BakersApron(Sketch& k, const Skeleton& s) {
    for (int i = 0; i < 2; ++i) {
        if (IsFar(k, i)) continue;
        Arm(k, s, i, 0, 2.0, kFlour, 0.74, 1, 0.22);
        k.Ball(s.hand[i] + s.armDir[i] * 0.8, 1.4, kFlour, false, 0.23);
        k.Dot(s.elbow[i] + s.armDir[i] * 3.0, 0.6, kFlour.fill, 0.24);
    }
    const Vec knees = (s.knee[0] + s.knee[1]) * 0.5;
    if (k.Facing() < -0.2) {
        k.Segment(s.hip[0] + Vec{-2.2, -0.4, 3.2}, s.hip[1] + Vec{2.2, -0.4, 3.2}, 0.9, kOatLinen,
                  false, 0.14);
        k.Segment(s.pelvis + Vec{0, -3.2, 3.2}, s.pelvis + Vec{0.8, -3.4, 0.2}, 0.8, kOatLinen,
                  false, 0.15);
        return;
    }
    k.Polygon(
        {s.neck + Vec{-2.8, 2.9, -2.2}, s.neck + Vec{2.8, 2.9, -2.2}, s.pelvis + Vec{4.4, 3.7, 3.2},
         knees + Vec{4.8, 4.0, -3.0}, knees + Vec{-4.8, 4.0, -3.0}, s.pelvis + Vec{-4.4, 3.7, 3.2}},
        kOatLinen, false, 0.15);
    k.Segment(s.hip[0] + Vec{-2.2, 0.4, 3.2}, s.hip[1] + Vec{2.2, 0.4, 3.2}, 0.9, kOatLinen, false,
              0.14);
    for (int side : {-1, 1}) {
        k.Segment(s.neck + Vec{side * 2.6, 2.7, -2.0}, s.neck + Vec{side * 1.6, 0.8, 0.8}, 0.7,
                  kOatLinen, false, 0.14);
        // Where she wipes her hands: a white print on either side of the skirt.
        k.Dot(s.pelvis + Vec{side * 2.3, 4.1, -3.0}, 1.7, kFlour.fill, 0.16);
        k.Dot(s.pelvis + Vec{side * 2.5, 4.1, -1.0}, 1.1, kFlour.fill, 0.16);
    }
    // The dust down its front, thickest over the lap where the dough was worked.
    for (const Vec& d : {Vec{0, 3.6, -6.5}, Vec{-1.4, 3.7, -8.0}, Vec{1.6, 3.8, -9.5},
                         Vec{-0.4, 3.9, -11.5}, Vec{0.6, 3.4, 6.0}, Vec{-1.0, 3.2, 10.0}})
        k.Dot(s.pelvis + d, 1.0, kFlour.fill, 0.16);
}

// The banker's purse of gold: a fat bag of golden cloth hanging from the left fist by its
// drawn neck, gold coins heaped at its mouth and one held up on its face, so that she reads as
// the one who keeps the gold from every side.
void GoldPurse(Sketch& k, const Skeleton& s) {
    const int i = 0;
    const bool far = IsFar(k, i);
    const Vec neck = s.hand[i] + s.armDir[i] * 0.6 + Vec{0, 0, -1.6};
    const Vec centre = neck + Vec{0, 0.6, -5.4};
    k.Segment(neck, neck + Vec{0, 0.3, -1.6}, 1.6, kPurseCloth, far, 0.3);
    k.Ball(centre, 4.6, kPurseCloth, far, 0.3);
    for (double w : {-1.6, 0.0, 1.6})
        k.Ball(neck + Vec{w, 0.9, -1.4}, 1.2, kGold, far, 0.32);
    k.Ball(centre + Vec{0, 4.4, 0.4}, 1.8, kGold, far, 0.34);
    k.Dot(centre + Vec{0, 4.8, 0.4}, 0.7, "#fff4b0", 0.35);
}

// The banker's gown: a fitted bodice and a full skirt to the ankles of deep purple velvet, a
// cream panel down the front of the skirt edged with gold, gold at the hem and the waist, white
// lace at the throat and a gold chain with its medallion on the breast. The skirt is shallower
// front to back than across, so that the toes of her shoes show under its hem.
void FineGown(Sketch& k, const Skeleton& s) {
    Trunk(k, s, 1.6, 2.2, 2, kVelvet, 0.06);
    const Vec feet = (s.ankle[0] + s.ankle[1]) * 0.5;
    const double hem = std::abs(s.ankle[1].x - s.ankle[0].x) * 0.5 + 4.2;
    std::vector<Vec> gold, skirt;
    Ring(gold, s.pelvis + Vec{0, 0, 1.5}, 5.6, 3.8);
    Ring(gold, feet + Vec{0, 0, 1.0}, hem + 0.3, hem * 0.55);
    Ring(skirt, s.pelvis + Vec{0, 0, 1.5}, 5.6, 3.8);
    Ring(skirt, feet + Vec{0, 0, 2.4}, hem, hem * 0.52);
    k.Hull(gold, kGold, false, 0.065);
    k.Hull(skirt, kVelvet, false, 0.07);
    const Vec waist = s.pelvis + Vec{0, 0, 1.5};
    const std::vector<Vec> panel = {waist + Vec{-1.0, 3.9, 0}, waist + Vec{1.0, 3.9, 0},
                                    feet + Vec{3.0, hem * 0.52, 2.5},
                                    feet + Vec{-3.0, hem * 0.52, 2.5}};
    k.Polygon(panel, kCream, false, 0.075);
    for (int side : {0, 1})
        k.Segment(panel[side], panel[3 - side], 0.7, kGold, false, 0.076);
    for (int i = 0; i < 2; ++i)
        Arm(k, s, i, 4.2, 3.8, kVelvet, 0, 0.86, 0.06);
    k.Segment(s.hip[0] + Vec{-1.8, 0.2, 3.4}, s.hip[1] + Vec{1.8, 0.2, 3.4}, 1.3, kGold, false,
              0.2);
    k.Segment(s.neck + Vec{-2.3, 1.0, -1.4}, s.neck + Vec{2.3, 1.0, -1.4}, 2.2, kLace, false, 0.1);
    const Vec medallion = s.chest + Vec{0, 3.9, 1.0};
    for (int side : {-1, 1})
        k.Segment(s.neck + Vec{side * 2.4, 2.0, -1.8}, medallion, 0.6, kGold, false, 0.12);
    k.Ball(medallion, 1.3, kGold, false, 0.13);
}

// An orc's face and brawn, over the head and arms and in the grey that takes the orc's hue: a
// bull neck, a broad head with a heavy brow over small red eyes, a jutting jaw with two long
// ivory tusks standing up out of its corners, pointed ears, and thick arms between the
// pauldrons and the bracers of its armour (the far arm is left to the body, which the armour
// drawn after it covers where the trunk is in front).
void OrcFace(Sketch& k, const Skeleton& s) {
    for (int i = 0; i < 2; ++i) {
        if (IsFar(k, i)) continue;
        Arm(k, s, i, 5.0, 4.4, kOrcSkin, 0.28, 0.7, 0.12);
        k.Ball(s.hand[i] + s.armDir[i] * 0.8, 2.3, kOrcSkin, false, 0.2);
    }
    k.Segment(s.neck + Vec{0, 0.2, -1.8}, s.head + Vec{0, -0.4, -2.2}, 6.2, kOrcSkin, false, 0.2);
    k.Ball(s.head + Vec{0, 0.3, -0.2}, 5.4, kOrcSkin, false, 0.3);
    std::vector<Vec> jaw;
    for (int side : {-1, 1}) {
        jaw.push_back(s.head + Vec{side * 4.4, 1.0, -1.0});
        jaw.push_back(s.head + Vec{side * 3.9, 4.4, -3.0});
        jaw.push_back(s.head + Vec{side * 3.6, 0.6, -4.6});
    }
    jaw.push_back(s.head + Vec{0, 5.8, -3.8});
    k.Hull(jaw, kOrcSkin, false, 0.32);
    for (int side : {-1, 1}) {
        const bool far = side == -1 ? !k.LeftIsNear() : !k.RightIsNear();
        k.Polygon({s.head + Vec{side * 4.4, 0, 1.8}, s.head + Vec{side * 8.4, -1.8, 3.8},
                   s.head + Vec{side * 4.6, -0.6, -1.0}},
                  kOrcSkin, far, 0.31);
    }
    if (k.Facing() < -0.3) return;
    k.Segment(s.head + Vec{-3.0, 4.3, 1.8}, s.head + Vec{3.0, 4.3, 1.8}, 1.8, kOrcSkin, true, 0.4);
    for (int side : {-1, 1}) {
        const Vec eye = s.head + Vec{side * 1.8, 4.9, 0.6};
        if (k.Depth(eye) > k.Depth(s.head) - 0.5) k.Dot(eye, 0.75, "#e0301c", 0.45);
        const Vec root = s.head + Vec{side * 2.8, 5.4, -3.6};
        const Vec tip = root + Vec{side * 1.0, 1.6, 4.6};
        if (k.Depth(root) > k.Depth(s.head) - 1.0) {
            k.Segment(root, tip, 1.8, kTusk, false, 0.5);
            k.Segment(root, root + (tip + root * -1) * 0.4, 2.5, kTusk, false, 0.5);
        }
    }
}

// An orc's crude armour: a sleeveless jerkin of rough hide over broad shoulders, a plate of
// riveted iron on the breast and another on the back, great iron pauldrons each with a
// spike, hide bracers at the wrists, a wide belt over a short kilt of hide, and fur bound round
// the shins and feet. The green of the arms, the knees and the face shows between.
void OrcArmour(Sketch& k, const Skeleton& s) {
    Trunk(k, s, 2.4, 3.8, 4, kHide, 0.06);
    const Vec knees = (s.knee[0] + s.knee[1]) * 0.5;
    const Vec hem = s.pelvis * 0.4 + knees * 0.6;
    const double spread = std::abs(s.knee[1].x - s.knee[0].x) * 0.5;
    Cone(k, s.pelvis + Vec{0, 0, 2}, 6.4, hem, spread + 4.6, kDarkHide, 0.07);
    for (double x : {-2.2, 2.2})
        k.Segment(s.pelvis + Vec{x, 4.2, 0}, hem + Vec{x * 1.4, 4.6, 1.0}, 0.5, kDarkLeather,
                  false, 0.08);
    for (int face : {-1, 1}) {
        const double y = face * 4.0;
        const std::vector<Vec> plate = {
            s.chest + Vec{-3.4, y, 3.6}, s.chest + Vec{3.0, y, 3.2},
            s.chest + Vec{3.4, y * 0.95, -2.8}, s.chest + Vec{-2.8, y * 0.95, -3.2}};
        k.Polygon(plate, kRustyIron, false, 0.1);
        for (const Vec& corner : plate)
            k.Dot(corner * 0.8 + s.chest * 0.2 + Vec{0, y * 0.2, 0}, 0.5, "#d0c8b8", 0.11);
    }
    k.Segment(s.hip[0] + Vec{-3.0, 0.3, 3.0}, s.hip[1] + Vec{3.0, 0.3, 3.0}, 2.4, kDarkLeather,
              false, 0.2);
    k.Ball(s.pelvis + Vec{0, 4.2, 3.0}, 1.3, kRustyIron, false, 0.22);
    for (int i = 0; i < 2; ++i) {
        const int side = i == 0 ? -1 : 1;
        const bool far = IsFar(k, i);
        Arm(k, s, i, 0, 5.4, kDarkHide, 0.74, 0.92, 0.1);
        Leg(k, s, i, 0, 5.8, kFur, 0.72, 1, 0.1);
        k.Segment(s.ankle[i], s.toe[i], 4.4, kFur, far, 0.1);
        k.Ball(s.shoulder[i] + Vec{side * 1.4, 0, 1.0}, 4.5, kRustyIron, far, 0.15);
        k.Segment(s.shoulder[i] + Vec{side * 2.6, 0, 4.2}, s.shoulder[i] + Vec{side * 4.0, 0, 7.0},
                  1.2, kIron, far, 0.16);
    }
}

// The armourer's harness of his own make, worn over his tunic: a polished breastplate with the
// light on the ridge down its middle and a roll at the throat, a fauld of lames at the waist
// with the tunic showing below it, great pauldrons over the shoulders, the leather of the arms
// between them and the couters at the elbows, vambraces on the forearms and steel gauntlets.
// The whole arm is drawn here, so that the harness's picture, laid over the sleeves and gloves,
// keeps arm and breastplate in their depth from every side.
void PlateArmour(Sketch& k, const Skeleton& s) {
    Trunk(k, s, 1.8, 2.2, -2.0, kPlate, 0.06);
    const double hips = std::abs(s.hip[1].x - s.hip[0].x) / 2 + 2.6;
    std::vector<Vec> fauld;
    Ring(fauld, s.pelvis + Vec{0, 0, 2.6}, hips, 3.2);
    Ring(fauld, s.pelvis + Vec{0, 0, 0.4}, hips + 0.4, 3.4);
    k.Hull(fauld, kPlateLame, false, 0.065);
    if (k.Facing() > -0.2)
        k.Segment(s.neck + Vec{0, 3.0, -2.6}, s.pelvis + Vec{0, 3.7, 3.6}, 0.5, kPlateShine, false,
                  0.08);
    k.Segment(s.neck + Vec{-2.6, 0.8, -1.0}, s.neck + Vec{2.6, 0.8, -1.0}, 1.8, kPlate, false,
              0.09);
    for (int i = 0; i < 2; ++i) {
        const int side = i == 0 ? -1 : 1;
        const bool far = IsFar(k, i);
        Arm(k, s, i, 4.2, 0, kLeather, 0, 0.5, 0.06);
        Arm(k, s, i, 0, 4.2, kPlate, 0.54, 0.88, 0.1);
        k.Ball(s.elbow[i], 2.3, kPlate, far, 0.12);
        k.Ball(s.hand[i] + s.armDir[i] * 0.8, 2.0, kPlate, far, 0.2);
        k.Segment(s.shoulder[i] + Vec{side * 1.6, 0, -2.0}, s.shoulder[i] + Vec{side * 2.1, 0, -3.8},
                  3.4, kPlateLame, far, 0.13);
        k.Ball(s.shoulder[i] + Vec{side * 0.9, 0, 0.8}, 3.7, kPlate, far, 0.14);
        k.Dot(s.shoulder[i] + Vec{side * 0.9, 0.8, 2.6}, 0.8, "#ffffff", 0.15);
    }
}

// The armourer's helm: a round steel skull with a low comb over the crown, cut high at the brow
// so that the eyes and the beard show under it and low at the nape, a rim round its edge, a
// cheek plate on either side framing the face, and a guard over the nape where the back of the
// head is seen.
void SteelHelm(Sketch& k, const Skeleton& s) {
    std::vector<Vec> skull, rim;
    for (int a = 0; a < 16; ++a) {
        const double t = a * kPi / 8;
        const double y = std::sin(t) * 4.9 - 0.4;
        const double z = 2.4 + 0.3 * y;
        skull.push_back(s.head + Vec{std::cos(t) * 4.9, y, z});
        rim.push_back(s.head + Vec{std::cos(t) * 5.3, y * 1.05, z - 0.3});
    }
    skull.push_back(s.head + Vec{0, -0.6, 7.8});
    if (k.Facing() < 0.3)
        k.Segment(s.head + Vec{0, -3.6, 1.0}, s.head + Vec{0, -4.0, -3.0}, 6.0, kPlateLame, false,
                  0.5);
    k.Hull(rim, kPlateLame, false, 0.54);
    k.Hull(skull, kPlate, false, 0.55);
    k.Segment(s.head + Vec{0, 3.4, 4.4}, s.head + Vec{0, -4.4, 4.8}, 1.2, kPlateLame, false, 0.57);
    for (int side : {-1, 1}) {
        const bool far = side == -1 ? !k.LeftIsNear() : !k.RightIsNear();
        k.Segment(s.head + Vec{side * 4.7, -0.6, 1.4}, s.head + Vec{side * 4.5, -0.2, -2.2}, 1.4,
                  kPlate, far, 0.56);
    }
    k.Segment(s.head + Vec{-1.2, 0.8, 6.6}, s.head + Vec{-3.0, 1.6, 4.2}, 0.7, kPlateShine, false,
              0.58);
}

void Clothes(Sketch& k, const Skeleton& s, FigurePart part, const HumanPose& pose) {
    switch (part) {
        case FigurePart::kShirt:
            Trunk(k, s, 2.0, 1.8, -3, kCloth, 0.05);
            for (int i = 0; i < 2; ++i)
                Arm(k, s, i, 4.4, 3.9, kCloth, 0, 0.88, 0.05);
            k.Dot(s.neck + Vec{0, 1.5, -2.5}, 0.5, "#5a5a5a");
            break;
        case FigurePart::kTunic:
            Trunk(k, s, 2.2, 2.6, 5, kCloth, 0.06);
            for (int i = 0; i < 2; ++i)
                Arm(k, s, i, 4.6, 0, kCloth, 0, 0.45, 0.06);
            k.Segment(s.hip[0] + Vec{-1.5, 0.2, 2.6}, s.hip[1] + Vec{1.5, 0.2, 2.6}, 1.6,
                      kDarkLeather, false, 0.2);
            break;
        case FigurePart::kRobe:
        case FigurePart::kDeathRobe: {
            const Colours& c = part == FigurePart::kRobe ? kCloth : kGrey;
            Trunk(k, s, 2.2, 2.6, 2, c, 0.06);
            const Vec feet = (s.ankle[0] + s.ankle[1]) * 0.5;
            const double spread = std::abs(s.ankle[1].x - s.ankle[0].x) * 0.5;
            Cone(k, s.pelvis + Vec{0, 0, 1}, 6.0, feet + Vec{0, 0, 1}, spread + 5.0, c, 0.06);
            for (int i = 0; i < 2; ++i)
                Arm(k, s, i, 4.8, 4.6, c, 0, 0.9, 0.06);
            k.Segment(s.hip[0] + Vec{-1, 0.2, 2}, s.hip[1] + Vec{1, 0.2, 2}, 1.2, kDarkCloth, false,
                      0.2);
            if (part == FigurePart::kDeathRobe) {
                // The hood over the head and around the face.
                k.Segment(s.head + Vec{0, -1.2, 1.6}, s.head + Vec{0, -1.8, -2}, 10.2, c, false,
                          k.Facing() > 0.3 ? -0.8 : 0.4);
                k.Segment(s.head + Vec{-2.4, -0.5, 3.6}, s.head + Vec{2.4, -0.5, 3.6}, 4, c,
                          false, 0.4);
            }
            break;
        }
        case FigurePart::kPants:
            k.Segment(s.hip[0] + Vec{0, 0, 1.5}, s.hip[1] + Vec{0, 0, 1.5}, 5.6, kDarkCloth, false,
                      0.05);
            for (int i = 0; i < 2; ++i)
                Leg(k, s, i, 5.6, 4.4, kDarkCloth, 0, 0.9, 0.05);
            break;
        case FigurePart::kSkirt: {
            const Vec knees = (s.knee[0] + s.knee[1]) * 0.5;
            const double spread = std::abs(s.knee[1].x - s.knee[0].x) * 0.5;
            Cone(k, s.pelvis + Vec{0, 0, 2.5}, 5.6, knees + Vec{0, 0, -2}, spread + 5.0, kCloth,
                 0.08);
            break;
        }
        case FigurePart::kBoots:
        case FigurePart::kShoes:
            for (int i = 0; i < 2; ++i) {
                if (part == FigurePart::kBoots) Leg(k, s, i, 0, 4.4, kDarkLeather, 0.7, 1, 0.1);
                k.Segment(s.ankle[i], s.toe[i], 3.4, kDarkLeather, IsFar(k, i), 0.1);
            }
            break;
        case FigurePart::kCap:
            k.Segment(s.head + Vec{-2.3, 0, 2.6}, s.head + Vec{2.3, 0, 2.6}, 5.4, kLeather, false,
                      0.45);
            k.Segment(s.head + Vec{-4.2, 0.3, 1.3}, s.head + Vec{4.2, 0.3, 1.3}, 1.4, kDarkLeather,
                      false, 0.46);
            break;
        case FigurePart::kGorget:
            k.Segment(s.neck + Vec{-2, 0.3, -0.5}, s.neck + Vec{2, 0.3, -0.5}, 3.6, kLeather, false,
                      0.3);
            break;
        case FigurePart::kSleeves:
            for (int i = 0; i < 2; ++i)
                Arm(k, s, i, 4.8, 4.4, kLeather, 0.05, 0.85, 0.1);
            break;
        case FigurePart::kGloves:
            for (int i = 0; i < 2; ++i) {
                Arm(k, s, i, 0, 4.2, kDarkLeather, 0.82, 1, 0.25);
                k.Ball(s.hand[i] + s.armDir[i] * 0.8, 2.1, kDarkLeather, IsFar(k, i), 0.26);
            }
            break;
        case FigurePart::kKettleHelm:
            KettleHelm(k, s);
            break;
        case FigurePart::kGuardMail:
            // Mail to mid-thigh and past the elbows, the blue surcoat over it (narrower at the
            // shoulders, where the steel shows), steel on the shoulders, a gold badge on the
            // breast and a belt.
            Trunk(k, s, 2.3, 2.8, 6, kMail, 0.06);
            for (int i = 0; i < 2; ++i)
                Arm(k, s, i, 4.8, 4.2, kMail, 0, 0.62, 0.06);
            Trunk(k, s, 0.9, 2.9, 8, kSurcoat, 0.08);
            for (int i = 0; i < 2; ++i)
                k.Ball(s.shoulder[i] + Vec{0, 0, 0.6}, 2.9, kSteel, IsFar(k, i), 0.1);
            k.Dot(s.chest + Vec{0, 3.5, 0.8}, 1.3, "#e8c040", 0.12);
            k.Segment(s.hip[0] + Vec{-2, 0.3, 3.0}, s.hip[1] + Vec{2, 0.3, 3.0}, 1.6, kDarkLeather,
                      false, 0.2);
            break;
        case FigurePart::kHalberd:
            HeldHalberd(k, s, pose.grip);
            break;
        case FigurePart::kApron:
            Apron(k, s);
            break;
        case FigurePart::kGoldPurse:
            GoldPurse(k, s);
            break;
        case FigurePart::kSmithHammer:
            HeldSmithHammer(k, s, pose.grip);
            break;
        case FigurePart::kBreadBasket:
            BreadBasket(k, s);
            break;
        case FigurePart::kBakersApron:
            BakersApron(k, s);
            break;
        case FigurePart::kFineGown:
            FineGown(k, s);
            break;
        case FigurePart::kOrcFace:
            OrcFace(k, s);
            break;
        case FigurePart::kOrcArmour:
            OrcArmour(k, s);
            break;
        case FigurePart::kOrcAxe:
            HeldOrcAxe(k, s, pose.grip);
            break;
        case FigurePart::kPlateArmour:
            PlateArmour(k, s);
            break;
        case FigurePart::kSteelHelm:
            SteelHelm(k, s);
            break;
        case FigurePart::kBelt:
            k.Segment(s.hip[0] + Vec{-1.5, 0.2, 2.6}, s.hip[1] + Vec{1.5, 0.2, 2.6}, 1.8,
                      kDarkLeather, false, 0.2);
            break;
        case FigurePart::kBackpack:
            // Slung from the left shoulder, hanging at the figure's side behind the arm.
            k.Segment(s.shoulder[0] + Vec{0, -1, 1}, s.shoulder[0] + Vec{-6, -2, -3}, 1.2,
                      kDarkLeather, false, -1);
            k.Polygon({s.shoulder[0] + Vec{-5, -2, -2}, s.shoulder[0] + Vec{-14, -2, -3},
                       s.shoulder[0] + Vec{-15, -2, -21}, s.shoulder[0] + Vec{-5, -2, -20}},
                      kLeather, false, -2);
            k.Polygon({s.shoulder[0] + Vec{-5, -1.8, -2}, s.shoulder[0] + Vec{-14, -1.8, -3},
                       s.shoulder[0] + Vec{-14, -1.8, -9}, s.shoulder[0] + Vec{-5, -1.8, -8}},
                      kDarkLeather, false, -1.9);
            k.Dot(s.shoulder[0] + Vec{-9.5, -1.7, -8.5}, 0.9, "#c8a040", -1.8);
            break;
        case FigurePart::kSword:
        case FigurePart::kMace:
        case FigurePart::kSpear:
        case FigurePart::kStaff:
            HeldWeapon(k, s, part, pose.grip);
            break;
        case FigurePart::kShield:
            ShieldOnArm(k, s);
            break;
        case FigurePart::kBow:
            HeldBow(k, s, pose);
            break;
        case FigurePart::kShortHair:
        case FigurePart::kLongHair:
        case FigurePart::kPonyTail:
        case FigurePart::kMohawk:
            Hair(k, s, part);
            break;
        case FigurePart::kGoatee:
        case FigurePart::kBeard:
        case FigurePart::kShortBeard:
            Beard(k, s, part);
            break;
        case FigurePart::kMaleBody:
        case FigurePart::kFemaleBody:
            HumanBody(k, s);
            break;
    }
}

bool IsFemale(FigurePart part) {
    return part == FigurePart::kFemaleBody;
}

void DrawHuman(Sketch& k, FigurePart part, bool female, int action, int frame, int frames) {
    const HumanPose pose = HumanPoseOf(action, frame, frames);
    const Skeleton s = Pose(pose, female || IsFemale(part));
    // A falling body is drawn behind the spot it stood on as far as it would reach below it:
    // the corpse lies above the anchor's row, where the world view cuts corpses.
    if (pose.fall != 0) {
        double below = 0;
        for (const Vec* v : {&s.head, &s.neck, &s.pelvis, &s.hand[0], &s.hand[1], &s.elbow[0],
                             &s.elbow[1], &s.knee[0], &s.knee[1], &s.ankle[0], &s.ankle[1],
                             &s.toe[0], &s.toe[1], &s.shoulder[0], &s.shoulder[1]})
            below = std::max(below, k.Below(*v) + 5.5);
        k.SetBack(below / kDepthSlant);
    }
    Clothes(k, s, part, pose);
}

// --- Creatures ---------------------------------------------------------------------------

struct Beast {
    double scale;  // the whole drawing's size
    double bodyHeight, halfLength, bodyThick, legLength, legWidth, neckLength, headSize;
    Colours coat;
    Colours dark;
    double muzzle = 1.6;  // the muzzle's length, in head sizes
};

Beast BeastOf(Creature c) {
    switch (c) {
        case Creature::kDeer:
            return {1.1, 19, 9, 7.5, 17, 1.9, 9, 3.4, {"#b07a46", "#8a5e34", "#2e1c0e"},
                    {"#6a4424", "#553619", "#2e1c0e"}};
        case Creature::kWolf:
            return {1.15, 13.5, 10.5, 8.5, 13, 2.5, 5, 4.2, {"#9a9a96", "#767672", "#262624"},
                    {"#5e5e5a", "#4a4a46", "#1e1e1c"}};
        case Creature::kYoungWolf:
            // Some two thirds of a grey wolf's length, on legs shorter for its body and thick
            // for their length; the head as large as the grown wolf's, on a short neck and with
            // a short muzzle; the coat a light fawn brown.
            return {1.0,
                    9,
                    8.5,
                    7.5,
                    8.5,
                    2.7,
                    3,
                    4.8,
                    {"#c09a6c", "#9a7a52", "#2e2014"},
                    {"#6e5034", "#5a4028", "#22180e"},
                    1.15};
        case Creature::kHorse:
            return {1.0, 24, 13, 11, 21, 3.2, 11, 4.6, {"#7a4e2a", "#5e3c20", "#24160a"},
                    {"#2e2018", "#241810", "#120c08"}};
        case Creature::kSparrow:
            return {1.6, 3, 2.6, 4, 2, 0.7, 1, 2.2, {"#9a7250", "#7a5a3e", "#2a1c10"},
                    {"#4a3a2a", "#3a2c20", "#1a120a"}};
    }
    return {};
}

bool IsWolf(Creature c) {
    return c == Creature::kWolf || c == Creature::kYoungWolf;
}

struct BeastPose {
    double legSwing[4] = {};  // front left, front right, back left, back right
    double neck = 35;         // the neck's rise from level, degrees
    double pitch = 0;         // the body nose-up (+)
    double roll = 0;          // the body onto its side (dying), degrees
    double ahead = 0, lift = 0;
    double tail = 20;
    double wings = 0;  // a bird's wings, 0 folded .. 1 spread up
};

BeastPose BeastPoseOf(Creature c, CreaturePose pose, int frame, int frames) {
    BeastPose p;
    const double t = Along(frame, frames);
    const double phase = Phase(frame, frames);
    switch (pose) {
        case CreaturePose::kWalk:
        case CreaturePose::kRun: {
            const bool run = pose == CreaturePose::kRun;
            const double a = run ? 34 : 20;
            const double s = std::sin(phase);
            // A walk moves the diagonals together; a run gallops, the fore and hind pairs.
            p.legSwing[0] = a * s;
            p.legSwing[1] = run ? a * std::sin(phase + 0.6) : -a * s;
            p.legSwing[2] = run ? -a * s : -a * s;
            p.legSwing[3] = run ? -a * std::sin(phase + 0.6) : a * s;
            p.lift = run ? std::abs(std::sin(phase)) * 2.5 : 0;
            p.pitch = run ? 6 * std::cos(phase) : 0;
            p.neck = run ? 20 : 32;
            p.tail = run ? 35 : 20;
            if (c == Creature::kSparrow) {
                p.wings = run ? 0.5 + 0.5 * std::sin(phase * 2) : 0;
                p.lift = run ? 6 + 2 * std::sin(phase) : std::abs(std::sin(phase)) * 1.5;
            }
            break;
        }
        case CreaturePose::kGraze:
            p.neck = -45 * std::sin(kPi * std::min(1.0, t * 1.3));
            p.tail = 10;
            break;
        case CreaturePose::kLookAround:
            p.neck = 45 + 10 * std::sin(phase * 2);
            p.tail = 30 + 10 * std::sin(phase * 3);
            if (c == Creature::kSparrow) p.wings = 0.6 * std::sin(kPi * t);
            break;
        case CreaturePose::kStrike: {
            // A lunge: the forequarters go up and forward and come down on the foe.
            const double l = std::sin(kPi * t);
            p.ahead = 5 * l;
            p.pitch = (c == Creature::kDeer || c == Creature::kHorse) ? 28 * l : 8 * l;
            p.neck = IsWolf(c) ? 5 - 15 * l : 35 - 40 * l;
            p.legSwing[0] = p.legSwing[1] = 40 * l;
            p.legSwing[2] = p.legSwing[3] = -15 * l;
            if (c == Creature::kSparrow) p.wings = l;
            break;
        }
        case CreaturePose::kHit: {
            const double h = std::sin(kPi * t);
            p.ahead = -3 * h;
            p.pitch = 10 * h;
            p.neck = 55 * h + 30 * (1 - h);
            p.tail = 0;
            break;
        }
        case CreaturePose::kDie:
        case CreaturePose::kDieOther: {
            const double d = Ramp(t, 0, 0.7, 0, 1);
            // Over onto a side (which one the drawing chooses: the legs toward the viewer);
            // the second death throws the head back.
            p.roll = 85 * d * d;
            p.neck = pose == CreaturePose::kDie ? 30 - 40 * d : 30 + 40 * d;
            p.legSwing[0] = p.legSwing[1] = 20 * d;
            p.legSwing[2] = p.legSwing[3] = -20 * d;
            p.tail = 0;
            break;
        }
        case CreaturePose::kStand:
            break;
    }
    return p;
}

Vec Roll(Vec p, double degrees) {
    // Onto the body's right side about the forward axis through the ground point under it.
    const double r = Rad(degrees);
    return {p.x * std::cos(r) + p.z * std::sin(r), p.y, p.z * std::cos(r) - p.x * std::sin(r)};
}

void DrawBeastShapes(Sketch& k, Creature c, const BeastPose& p);

void DrawBeast(Sketch& k, Creature c, CreaturePose pose, int frame, int frames) {
    const Beast b = BeastOf(c);
    const BeastPose p = BeastPoseOf(c, pose, frame, frames);
    // The world view cuts a creature at its anchor's row: it stands behind its anchor by as
    // much as its nearer end reaches toward the viewer (the same in every frame of a
    // direction, so it does not jump). A dying one lies as far back as it reaches.
    const double reach = b.halfLength + b.neckLength + b.headSize * 2.5;
    double behind = std::abs(k.TowardViewer(reach)) +
                    k.SideTowardViewer(b.bodyThick * 0.5 + b.bodyHeight * 0.4);
    if (p.roll != 0) {
        Sketch probe(k);
        DrawBeastShapes(probe, c, p);
        behind = std::max(behind, (probe.Lowest() + 1.5) / kDepthSlant);
    }
    k.SetBack(behind);
    DrawBeastShapes(k, c, p);
}

// The pale underside of a deer's or a wolf's coat.
Colours BellyOf(Creature c) {
    switch (c) {
        case Creature::kDeer:
            return {"#e8d8c0", "#c8b8a0", "#2e1c0e"};
        case Creature::kYoungWolf:
            return {"#e4d2b2", "#c0ae90", "#2e2014"};
        default:
            return {"#c4c4be", "#a0a09a", "#262624"};
    }
}

void DrawBeastShapes(Sketch& k, Creature c, const BeastPose& p) {
    const Beast b = BeastOf(c);
    auto place = [&](Vec v) {
        // The body pitches about its middle, then rolls onto its side as it dies.
        Vec q{v.x, v.y, v.z - b.bodyHeight};
        q = Pitch(q, -p.pitch);
        q = Vec{q.x, q.y + p.ahead, q.z + b.bodyHeight + p.lift};
        if (p.roll != 0) {
            // Over onto its side about the body's middle, then down to lie on the ground: onto
            // the side turned away from the viewer, so its legs point at the viewer.
            q = Roll(Vec{q.x, q.y, q.z - b.bodyHeight}, k.RightIsNear() ? -p.roll : p.roll);
            q.z += b.bodyHeight - (std::abs(p.roll) / 90.0) * (b.bodyHeight - b.bodyThick * 0.5);
        }
        return q;
    };
    const Vec front{0, b.halfLength, b.bodyHeight}, back{0, -b.halfLength, b.bodyHeight};
    // Legs: fore and hind pairs under the body's ends.
    const Vec hips[4] = {front + Vec{-b.bodyThick * 0.3, -1.5, 0}, front + Vec{b.bodyThick * 0.3, -1.5, 0},
                         back + Vec{-b.bodyThick * 0.3, 1.5, 0}, back + Vec{b.bodyThick * 0.3, 1.5, 0}};
    if (c != Creature::kSparrow) {
        for (int i = 0; i < 4; ++i) {
            const int side = i % 2 == 0 ? -1 : 1;
            const Vec knee = hips[i] + Limb(p.legSwing[i], 0, side, b.legLength * 0.5);
            const Vec foot = knee + Limb(p.legSwing[i] * (i < 2 ? -0.3 : 0.6), 0, side,
                                         b.legLength * 0.5);
            const bool far = side == -1 ? !k.LeftIsNear() : !k.RightIsNear();
            k.Segment(place(hips[i]), place(knee), b.legWidth * 1.3, b.coat, far);
            k.Segment(place(knee), place(foot), b.legWidth, b.coat, far);
            k.Segment(place(foot), place(foot + Vec{0, 0.6, 0}), b.legWidth * 1.1, b.dark, far, 0.01);
        }
    } else {
        for (int side : {-1, 1})
            k.Segment(place(Vec{side * 0.8, 0, 2.5}), place(Vec{side * 0.8, 0.3, 0}), 0.6, b.dark,
                      false);
    }
    // Body, neck, head, tail.
    k.Segment(place(front), place(back), b.bodyThick, b.coat, false);
    if (c == Creature::kDeer || IsWolf(c))
        k.Segment(place(front + Vec{0, -1, -b.bodyThick * 0.3}),
                  place(back + Vec{0, 1, -b.bodyThick * 0.3}), b.bodyThick * 0.45, BellyOf(c),
                  false, 0.05);
    const Vec neckBase = front + Vec{0, b.halfLength * 0.15, b.bodyThick * 0.2};
    const Vec neckTop = neckBase + Vec{0, std::cos(Rad(p.neck)), std::sin(Rad(p.neck))} * b.neckLength;
    const Vec headDir = Vec{0, std::cos(Rad(p.neck * 0.3 - 20)), std::sin(Rad(p.neck * 0.3 - 20))};
    const Vec muzzle = neckTop + headDir * (b.headSize * b.muzzle);
    if (b.neckLength > 2) k.Segment(place(neckBase), place(neckTop), b.bodyThick * 0.5, b.coat, false, 0.1);
    k.Ball(place(neckTop), b.headSize, b.coat, false, 0.2);
    k.Segment(place(neckTop), place(muzzle), b.headSize * 1.1, b.coat, false, 0.25);
    k.Dot(place(muzzle + headDir * 0.4), b.headSize * 0.35, b.dark.line, 0.3);
    for (int side : {-1, 1}) {
        const Vec eye = neckTop + headDir * 1.2 + Vec{side * b.headSize * 0.55, 0, b.headSize * 0.35};
        if (k.Depth(place(eye)) > k.Depth(place(neckTop)) - 0.4) k.Dot(place(eye), 0.45 * b.headSize / 3.4 + 0.2, "#111111", 0.3);
    }
    switch (c) {
        case Creature::kDeer:
            for (int side : {-1, 1}) {
                const Vec base = neckTop + Vec{side * 1.4, -0.5, b.headSize * 0.8};
                const Vec tip = base + Vec{side * 3.0, -1.5, 7};
                k.Segment(place(base), place(tip), 0.9, b.dark, false, 0.35);
                k.Segment(place(base + (tip + base * -1) * 0.5), place(base + Vec{side * 0.6, 2, 5}), 0.8,
                          b.dark, false, 0.35);
                k.Segment(place(neckTop + Vec{side * 2.2, -1, 2}), place(neckTop + Vec{side * 4.2, -1.5, 3.5}),
                          1.4, b.coat, false, 0.3);
            }
            k.Segment(place(back + Vec{0, -1, 1}), place(back + Vec{0, -2.5, 1 + p.tail / 20}), 2.2,
                      {"#f4eee4", "#d4cec4", "#2e1c0e"}, false, 0.1);
            break;
        case Creature::kWolf:
        case Creature::kYoungWolf: {
            // A cub's ears stand wide on its broad head, and its tail is a short brush.
            const bool young = c == Creature::kYoungWolf;
            const double spread = young ? 1.1 : 1.0;
            for (int side : {-1, 1})
                k.Polygon({place(neckTop + Vec{side * 1.0 * spread, -0.5, b.headSize * 0.7}),
                           place(neckTop + Vec{side * 2.6 * spread, -1.0, b.headSize * 1.7}),
                           place(neckTop + Vec{side * 3.0 * spread, -0.5, b.headSize * 0.5})},
                          b.coat, false, 0.3);
            k.Segment(place(back + Vec{0, -1, 0.5}),
                      place(back + Vec{0, young ? -5.5 : -8, 2 + p.tail / 6}), young ? 3.0 : 3.4,
                      b.coat, false, -0.1);
            break;
        }
        case Creature::kHorse:
            k.Segment(place(neckBase + Vec{0, -1, b.bodyThick * 0.4}), place(neckTop + Vec{0, -1.5, 1.5}), 2.0,
                      b.dark, false, 0.15);
            k.Segment(place(back + Vec{0, -1, 1}), place(back + Vec{0, -5, -8 + p.tail / 8}), 2.8, b.dark,
                      false, -0.1);
            // The saddle.
            k.Segment(place(Vec{0, -2, b.bodyHeight + b.bodyThick * 0.45}),
                      place(Vec{0, 3, b.bodyHeight + b.bodyThick * 0.45}), 5, kDarkLeather, false,
                      0.3);
            break;
        case Creature::kSparrow:
            k.Polygon({place(neckTop + headDir * 2.2 + Vec{0, 0, 0.4}), place(neckTop + headDir * 4.2),
                       place(neckTop + headDir * 2.2 + Vec{0, 0, -0.6})},
                      {"#e8b040", "#c89020", "#3a2a08"}, false, 0.3);
            for (int side : {-1, 1}) {
                const Vec root = Vec{side * 1.6, 0.5, b.bodyHeight + 1};
                const Vec tip = root + Vec{side * (3 + 2 * (1 - p.wings)), -3, 4 * p.wings};
                k.Polygon({place(root + Vec{0, 1.5, 0}), place(tip), place(root + Vec{0, -2, 0})}, b.dark,
                          side == -1 ? !k.LeftIsNear() : !k.RightIsNear(), 0.2);
            }
            k.Segment(place(back), place(back + Vec{0, -3, 1.5}), 1.4, b.dark, false, -0.1);
            break;
    }
}

// Draws several frames side by side in one drawing, `cell` pixels apart; rendered once and
// cut apart, which spares the renderer a document per frame.
template <class DrawFrame>
bool RenderStrip(int frames, int width, int height, double scale, double anchorY, int direction,
                 const char* name, DrawFrame draw, FigureStrip& out, std::string* error) {
    std::string svg;
    char head[200];
    std::snprintf(head, sizeof head,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %d %d\">",
                  width * frames, height, width * frames, height);
    svg += head;
    for (int f = 0; f < frames; ++f) {
        Sketch k(scale, width * f + width / 2.0, anchorY, direction);
        draw(k, f);
        std::string one = k.Svg(width, height);
        // Keep the shapes, clipped to the frame's cell.
        const size_t open = one.find('>') + 1;
        const size_t close = one.rfind("</svg>");
        char clip[220];
        std::snprintf(clip, sizeof clip,
                      "<svg x=\"%d\" y=\"0\" width=\"%d\" height=\"%d\" viewBox=\"%d 0 %d %d\">",
                      width * f, width, height, width * f, width, height);
        svg += clip;
        svg += one.substr(open, close - open);
        svg += "</svg>";
    }
    svg += "</svg>";
    out.frames = frames;
    return RenderSvg(svg, name, out.picture, error);
}

}  // namespace

std::string HumanFrameSvg(FigurePart part, int action, int frame, int frames, int direction) {
    Sketch k(kHumanScale, kFigureFrameWidth / 2.0, kFigureAnchorY, direction);
    DrawHuman(k, part, false, action, frame, frames);
    return k.Svg(kFigureFrameWidth, kFigureFrameHeight);
}

std::string CreatureFrameSvg(Creature creature, int drawnAction, int frame, int frames,
                             int direction) {
    Sketch k(BeastOf(creature).scale, kFigureFrameWidth / 2.0, kFigureAnchorY, direction);
    DrawBeast(k, creature, static_cast<CreaturePose>(drawnAction), frame, frames);
    return k.Svg(kFigureFrameWidth, kFigureFrameHeight);
}

bool RenderHumanAction(FigurePart part, int action, int frames, int direction, FigureStrip& out,
                       std::string* error) {
    return RenderStrip(
        frames, kFigureFrameWidth, kFigureFrameHeight, kHumanScale, kFigureAnchorY, direction,
        "figure",
        [&](Sketch& k, int f) { DrawHuman(k, part, false, action, f, frames); }, out, error);
}

bool RenderCreatureAction(Creature creature, CreaturePose pose, int frames, int direction,
                          FigureStrip& out, std::string* error) {
    return RenderStrip(
        frames, kFigureFrameWidth, kFigureFrameHeight, BeastOf(creature).scale, kFigureAnchorY,
        direction,
        "creature", [&](Sketch& k, int f) { DrawBeast(k, creature, pose, f, frames); }, out,
        error);
}

bool RenderPaperdollPart(FigurePart part, bool female, GumpPicture& out, std::string* error) {
    // The standing figure facing the viewer, scaled so that it fills the frame's height.
    const double scale = (kPaperdollHeight - 20) / 66.0;
    Sketch k(scale, kPaperdollWidth / 2.0, kPaperdollHeight - 14, 0);
    HumanPose pose = HumanPoseOf(4, 0, 1);
    // The left arm down, the right forearm raised so that a weapon in the fist stands up.
    pose.left = {4, 14, 12};
    pose.right = {4, 16, 70};
    const Skeleton s = Pose(pose, female);
    Clothes(k, s, part, pose);
    Picture16 picture;
    if (!RenderSvg(k.Svg(kPaperdollWidth, kPaperdollHeight), "paperdoll", picture, error))
        return false;
    out.width = picture.width;
    out.height = picture.height;
    out.pixels = std::move(picture.pixels);
    return true;
}

bool WornFigurePart(int animation, FigurePart& part) {
    switch (animation) {
        case 500: part = FigurePart::kTunic; return true;
        case 510: part = FigurePart::kShirt; return true;
        case 511: part = FigurePart::kDeathRobe; return true;
        case 512: part = FigurePart::kRobe; return true;
        case 520: part = FigurePart::kSword; return true;
        case 521: part = FigurePart::kMace; return true;
        case 522: part = FigurePart::kSpear; return true;
        case 523: part = FigurePart::kBow; return true;
        case 524: part = FigurePart::kShield; return true;
        case 525: part = FigurePart::kStaff; return true;
        case 526: part = FigurePart::kHalberd; return true;
        case 527: part = FigurePart::kOrcAxe; return true;
        case 530: part = FigurePart::kPants; return true;
        case 535: part = FigurePart::kSkirt; return true;
        case 540: part = FigurePart::kBoots; return true;
        case 545: part = FigurePart::kCap; return true;
        case 546: part = FigurePart::kGorget; return true;
        case 547: part = FigurePart::kSleeves; return true;
        case 548: part = FigurePart::kGloves; return true;
        case 550: part = FigurePart::kKettleHelm; return true;
        case 551: part = FigurePart::kGuardMail; return true;
        case 552: part = FigurePart::kApron; return true;
        case 553: part = FigurePart::kGoldPurse; return true;
        case 554: part = FigurePart::kSmithHammer; return true;
        case 555: part = FigurePart::kBreadBasket; return true;
        case 556: part = FigurePart::kFineGown; return true;
        case 557: part = FigurePart::kOrcArmour; return true;
        case 558: part = FigurePart::kOrcFace; return true;
        case 559: part = FigurePart::kPlateArmour; return true;
        case 560: part = FigurePart::kSteelHelm; return true;
        case 561:
            part = FigurePart::kBakersApron;
            return true;
        case 600: part = FigurePart::kShortHair; return true;
        case 601: part = FigurePart::kLongHair; return true;
        case 602: part = FigurePart::kPonyTail; return true;
        case 603: part = FigurePart::kMohawk; return true;
        case 660: part = FigurePart::kGoatee; return true;
        case 661: part = FigurePart::kBeard; return true;
        case 662: part = FigurePart::kShortBeard; return true;
        default: return false;
    }
}

GumpPicture PaperdollArt(u32 id) {
    const bool female = id == 13 || id >= 60000;
    FigurePart part;
    // The bodies, and the paperdoll pictures of items with no worn animation of their own.
    switch (id == 12 || id == 13 ? 0 : id % 10000) {
        case 0: part = female ? FigurePart::kFemaleBody : FigurePart::kMaleBody; break;
        case 434: part = FigurePart::kShirt; break;
        case 431: part = FigurePart::kPants; break;
        case 449: part = FigurePart::kSkirt; break;
        case 622: part = FigurePart::kShoes; break;
        case 480: part = FigurePart::kBelt; break;
        case 549: part = FigurePart::kBackpack; break;
        default:
            if (!WornFigurePart(static_cast<int>(id % 10000), part)) return GumpPicture{};
    }
    GumpPicture picture;
    std::string error;
    if (!RenderPaperdollPart(part, female, picture, &error)) {
        std::fprintf(stderr, "content_builder: %s\n", error.c_str());
        std::exit(1);
    }
    return picture;
}
