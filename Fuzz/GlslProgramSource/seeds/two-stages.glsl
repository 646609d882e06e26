uniform vec4 _Color;
#ifdef VERTEX
void main() {}
#endif
#ifdef FRAGMENT
#if defined(X)
x;
#endif
void main() {}
#endif
