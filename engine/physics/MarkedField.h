#pragma once
// A field of a physics component that the physics world keeps a copy of: it reads as its value,
// and writing it tells its owner (FieldWritten), so that the world looks at the copy again at its
// next step instead of comparing every field at every step.
namespace vh {

template <class Owner, class T>
class MarkedField {
public:
    MarkedField(Owner& owner, T initial) : owner(owner), value(initial) {}
    MarkedField(const MarkedField&) = delete;
    MarkedField& operator=(const T& v) {
        value = v;
        owner.FieldWritten();
        return *this;
    }
    MarkedField& operator=(const MarkedField& other) { return *this = other.value; }
    operator const T&() const { return value; }
    const T& get() const { return value; }

private:
    Owner& owner;
    T value;
};

}  // namespace vh
