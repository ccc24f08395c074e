// A doubly linked list whose one job is to sort record arrays stably by an
// int32 key (note lists by start, MIDI events by time).
//
// Two sentinel nodes, head and tail, frame the real nodes, which the list
// owns. Not thread safe.
#pragma once

#include <cstdint>

#include "engine/hmb.h"

template <class T>
struct hit {
    hit* next = nullptr;
    hit* prev = nullptr;
    T record{};
};

template <class T>
class hlst {
public:
    hlst() {
        head_.next = &tail_;
        tail_.prev = &head_;
    }
    ~hlst() { clear(); }
    hlst(const hlst&) = delete;
    hlst& operator=(const hlst&) = delete;

    hit<T>& head() { return head_; }
    hit<T>& tail() { return tail_; }

    // A new node holding a copy of the record, inserted before the tail.
    void append(const T& record) {
        auto* node = new hit<T>{&tail_, tail_.prev, record};
        tail_.prev->next = node;
        tail_.prev = node;
    }

    // Stable insertion sort by key(record), an int32: a node moves back only
    // behind nodes of a strictly greater key.
    template <class KeyOf>
    void sort(KeyOf key) {
        hit<T>* c = head_.next;
        while (c != &tail_) {
            hit<T>* p = c->prev;
            const int32_t kc = key(c->record);
            if (p == &head_ || key(p->record) <= kc) {
                c = c->next;
                continue;
            }
            hit<T>* q = p;
            while (q != &head_ && key(q->record) > kc) q = q->prev;
            hit<T>* following = c->next;
            c->prev->next = c->next;
            c->next->prev = c->prev;
            c->prev = q;
            c->next = q->next;
            q->next->prev = c;
            q->next = c;
            c = following;
        }
    }

    // Walks from the head to the tail; throws "Bad List !" at the first node
    // whose successor does not point back to it.
    void check() const {
        const hit<T>* n = &head_;
        while (n != &tail_) {
            if (!n->next || n->next->prev != n) throw "Bad List !";
            n = n->next;
        }
    }

    // Unlinks and deletes every real node.
    void clear() {
        hit<T>* n = head_.next;
        while (n && n != &tail_) {
            hit<T>* following = n->next;
            delete n;
            n = following;
        }
        head_.next = &tail_;
        tail_.prev = &head_;
    }

private:
    hit<T> head_;
    hit<T> tail_;
};

// Sorts the records of an array stably by key through a list: every record
// from the start to size goes into the list in array order, the list is
// sorted and checked, the array is emptied to list_capacity bytes and the
// records are appended back in list order.
template <class T, class KeyOf>
void sort_records(hsmb<T>& records, int32_t list_capacity, KeyOf key) {
    hlst<T> list;
    const int32_t n = records.count();
    for (int32_t i = 0; i < n; ++i) list.append(records[i]);
    list.sort(key);
    list.check();
    records.reset(list_capacity);
    for (hit<T>* node = list.head().next; node != &list.tail(); node = node->next)
        records.append(node->record);
}
