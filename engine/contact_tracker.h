// The overlaps and contacts a physics step found, turned into the begin and end events
// objects hear (the rules are in bullet_world.h). It knows nothing of Bullet: the world
// reads its contact points and hands each touching pair over, with the objects that hear
// of it; the tracker keeps the pairs of the last step, tells which pairs of this step are
// new and which are gone, and makes the events in the order they are delivered.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class collider;
class object;

class contact_tracker {
public:
    // A trigger volume and a collider of a rigid body inside it. `other_body` is the
    // body's object when it is not `other_obj`, else null.
    struct overlap {
        collider* trigger;
        collider* other;
        object* trigger_obj;
        object* other_obj;
        object* other_body;
    };
    // Two solid colliders touching; each `*_body` is that side's body object when it is
    // not the collider's own object, else null.
    struct contact {
        collider* a;
        collider* b;
        object* a_obj;
        object* b_obj;
        object* a_body;
        object* b_body;
    };
    struct event {
        enum { left, entered, hit } what;
        object* receiver;
        object* other;
    };

    // ---- one step's findings, manifold by manifold ---------------------------------------

    void begin_step() {
        new_overlaps_.clear();
        new_contacts_.clear();
    }
    // A pair found again within one manifold (at its other points) counts once; pairs of
    // different manifolds never repeat.
    void begin_manifold() {
        overlap_mark_ = new_overlaps_.size();
        contact_mark_ = new_contacts_.size();
    }
    // Whether a point of the pair counts: the pair is not yet found in this manifold, and
    // the point is `close` enough to begin it or the pair was there at the end of the last
    // step (it lasts while it has any point). A point that counts is then add()ed.
    bool counts(collider* trigger, collider* other, bool close) const {
        auto dup = [&](const overlap& f) { return f.trigger == trigger && f.other == other; };
        if (std::any_of(new_overlaps_.begin() + static_cast<std::ptrdiff_t>(overlap_mark_), new_overlaps_.end(), dup))
            return false;
        return close || last_overlaps_.contains({trigger, other});
    }
    bool counts_contact(collider* a, collider* b, bool close) const {
        auto dup = [&](const contact& f) { return (f.a == a && f.b == b) || (f.a == b && f.b == a); };
        if (std::any_of(new_contacts_.begin() + static_cast<std::ptrdiff_t>(contact_mark_), new_contacts_.end(), dup))
            return false;
        return close || last_contacts_.contains(contact_key(a, b));
    }
    void add(const overlap& o) { new_overlaps_.push_back(o); }
    void add(const contact& c) { new_contacts_.push_back(c); }

    // The step's events against the last step: overlaps left, then overlaps entered, then
    // contacts begun. An overlap whose collider has left the world ends with no "left".
    const std::vector<event>& finish_step();

    // Forgets every overlap and contact of a collider without an event.
    void forget(const collider* c);

private:
    using collider_pair = std::pair<collider*, collider*>;
    using object_pair = std::pair<object*, object*>;  // receiver, other

    // A few dozen pairs at most change hands in a step: sorted vectors beat hashing here.
    template <class P>
    struct pair_less {
        bool operator()(const P& a, const P& b) const {
            std::less<const void*> lt;
            if (a.first != b.first) return lt(a.first, b.first);
            return lt(a.second, b.second);
        }
    };
    template <class P>
    class pair_set {
    public:
        void assign_sorted(std::vector<P>& v) {
            items_.swap(v);
            std::sort(items_.begin(), items_.end(), pair_less<P>());
        }
        bool contains(const P& p) const { return std::binary_search(items_.begin(), items_.end(), p, pair_less<P>()); }

    private:
        std::vector<P> items_;
    };

    static collider_pair contact_key(collider* a, collider* b) {
        return std::less<const void*>()(a, b) ? collider_pair{a, b} : collider_pair{b, a};
    }
    void remember_overlaps();
    void remember_contacts();

    std::vector<overlap> overlaps_, new_overlaps_;
    std::vector<contact> contacts_, new_contacts_;
    std::size_t overlap_mark_ = 0, contact_mark_ = 0;
    pair_set<collider_pair> last_overlaps_, last_contacts_;
    pair_set<object_pair> old_pairs_, new_pairs_;
    std::vector<collider_pair> scratch_keys_;
    std::vector<object_pair> scratch_pairs_, emitted_;
    std::vector<event> events_;
};

}  // namespace engine
