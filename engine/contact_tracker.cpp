// The events of a step from the pairs found in it and in the step before.
#include "engine/contact_tracker.h"

#include "engine/collider.h"

namespace engine {

namespace {

// Turns the pairs found in a step into events by comparing them with those of the step before.
// Colliders decide whether anything changed, but events pass between objects, so each collider
// pair is spread into receiver and other pairs, and one makes an event only if the other step's
// set lacks it. After a change the new list becomes the remembered one and its sorted keys are
// rebuilt for counts() and counts_contact() to read in the next step.
bool present(const collider* c) { return c->active_and_enabled() && !c->destroyed(); }

// Who hears of a pair: both sides, and the body object of a side whose collider sits
// below it.
template <class Fn>
void overlap_pairs(const contact_tracker::overlap& f, Fn&& fn) {
    fn(std::pair<object*, object*>{f.trigger_obj, f.other_obj});
    fn(std::pair<object*, object*>{f.other_obj, f.trigger_obj});
    if (f.other_body) fn(std::pair<object*, object*>{f.other_body, f.trigger_obj});
}
template <class Fn>
void contact_pairs(const contact_tracker::contact& f, Fn&& fn) {
    // With a on child W of body T touching ground G, the pairs are W-G, G-W and T-G: the ground
    // hears of the child, not of the body.
    fn(std::pair<object*, object*>{f.a_obj, f.b_obj});
    fn(std::pair<object*, object*>{f.b_obj, f.a_obj});
    if (f.a_body) fn(std::pair<object*, object*>{f.a_body, f.b_obj});
    if (f.b_body) fn(std::pair<object*, object*>{f.b_body, f.a_obj});
}

// Compares in order, so the same pairs found in another order take the long way through
// finish_step, which still makes no event because the object pairs agree.
bool same_overlaps(const std::vector<contact_tracker::overlap>& a, const std::vector<contact_tracker::overlap>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.trigger == y.trigger && x.other == y.other && x.other_body == y.other_body;
    });
}
bool same_contacts(const std::vector<contact_tracker::contact>& a, const std::vector<contact_tracker::contact>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.a == y.a && x.b == y.b && x.a_body == y.a_body && x.b_body == y.b_body;
    });
}

}  // namespace

void contact_tracker::remember_overlaps() {
    // assign_sorted swaps vectors, so scratch_keys_ comes back holding an older set's keys.
    scratch_keys_.clear();
    for (auto& f : overlaps_) scratch_keys_.push_back({f.trigger, f.other});
    last_overlaps_.assign_sorted(scratch_keys_);
}

void contact_tracker::remember_contacts() {
    scratch_keys_.clear();
    // The key puts the lower address first, so a contact found as b-a still matches last step's
    // a-b.
    for (auto& f : contacts_) scratch_keys_.push_back(contact_key(f.a, f.b));
    last_contacts_.assign_sorted(scratch_keys_);
}

void contact_tracker::forget(const collider* c) {
    auto t = std::remove_if(overlaps_.begin(), overlaps_.end(),
                            [&](const overlap& f) { return f.trigger == c || f.other == c; });
    overlaps_.erase(t, overlaps_.end());
    auto k = std::remove_if(contacts_.begin(), contacts_.end(), [&](const contact& f) { return f.a == c || f.b == c; });
    contacts_.erase(k, contacts_.end());
    // Without new keys, a distant point of a forgotten pair would still count as lasting.
    remember_overlaps();
    remember_contacts();
}

const std::vector<contact_tracker::event>& contact_tracker::finish_step() {
    events_.clear();
    auto emit_once = [&](const object_pair& p) {
        // An object with two colliders in one trigger gives the same object pair twice but hears
        // one "entered"; while either collider stays inside, new_pairs_ holds the pair and there
        // is no "left".
        if (std::find(emitted_.begin(), emitted_.end(), p) != emitted_.end()) return false;
        emitted_.push_back(p);
        return true;
    };
    // Most steps nothing begins or ends.
    if (!same_overlaps(overlaps_, new_overlaps_)) {
        scratch_pairs_.clear();
        for (auto& f : overlaps_) overlap_pairs(f, [&](const object_pair& p) { scratch_pairs_.push_back(p); });
        old_pairs_.assign_sorted(scratch_pairs_);
        scratch_pairs_.clear();
        for (auto& f : new_overlaps_) overlap_pairs(f, [&](const object_pair& p) { scratch_pairs_.push_back(p); });
        new_pairs_.assign_sorted(scratch_pairs_);
        // Ends first, then beginnings.
        emitted_.clear();
        for (auto& f : overlaps_) {
            // This reads through both pointers, so a collider must be forgotten before it is
            // freed.
            if (!present(f.trigger) || !present(f.other)) continue;
            overlap_pairs(f, [&](const object_pair& p) {
                if (!new_pairs_.contains(p) && emit_once(p)) events_.push_back({event::left, p.first, p.second});
            });
        }
        emitted_.clear();
        for (auto& f : new_overlaps_)
            overlap_pairs(f, [&](const object_pair& p) {
                if (!old_pairs_.contains(p) && emit_once(p)) events_.push_back({event::entered, p.first, p.second});
            });
        std::swap(overlaps_, new_overlaps_);
        remember_overlaps();
    }
    // Contacts: beginnings only.
    if (!same_contacts(contacts_, new_contacts_)) {
        // No new_pairs_ here, since the end of a contact makes no event.
        scratch_pairs_.clear();
        for (auto& f : contacts_) contact_pairs(f, [&](const object_pair& p) { scratch_pairs_.push_back(p); });
        old_pairs_.assign_sorted(scratch_pairs_);
        emitted_.clear();
        for (auto& f : new_contacts_)
            contact_pairs(f, [&](const object_pair& p) {
                if (!old_pairs_.contains(p) && emit_once(p)) events_.push_back({event::hit, p.first, p.second});
            });
        std::swap(contacts_, new_contacts_);
        remember_contacts();
    }
    // The list is reused: it holds until the next finish_step clears it.
    return events_;
}

}  // namespace engine
