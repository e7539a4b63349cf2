#version 440
// The transcript's edge fade: the layer's alpha rises from 0 at the top to 1 at `stopA`, stays
// 1 to `stopB` and falls to 0 at the bottom (destination-in with a vertical gradient).
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float stopA;
    float stopB;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    float y = qt_TexCoord0.y;
    float alpha = 1.0;
    if (y < stopA)
        alpha = y / max(stopA, 1e-6);
    else if (y > stopB)
        alpha = (1.0 - y) / max(1.0 - stopB, 1e-6);
    fragColor = texture(source, qt_TexCoord0) * clamp(alpha, 0.0, 1.0) * qt_Opacity;
}
