#version 440
// One pass of the backdrop blur: a Gaussian of `sigma` texels along `direction` (one texel of
// the source texture along the pass, in texture coordinates), read through `window` (offset
// and scale that map the item onto the part of the source it shows), with the corners of a
// rounded rectangle of `maskSize` and `maskRadius` (item pixels) cut out, anti-aliased over one
// pixel. Pairs of neighbouring texels are read as one linearly filtered sample placed between
// them by their weights, so 21 texels cost 11 reads. Colours stay premultiplied.
layout(location = 0) in vec2 qt_TexCoord0;

layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 direction;
    float sigma;
    vec4 window;
    vec2 maskSize;
    float maskRadius;
};

layout(binding = 1) uniform sampler2D source;

const int kPairs = 5;

float weight(float x)
{
    return exp(-(x * x) / (2.0 * sigma * sigma));
}

void main()
{
    vec2 at = window.xy + qt_TexCoord0 * window.zw;
    vec4 sum = texture(source, at);
    float total = 1.0;
    for (int i = 0; i < kPairs; ++i) {
        float near = float(2 * i + 1);
        float w1 = weight(near);
        float w2 = weight(near + 1.0);
        float w = w1 + w2;
        vec2 offset = direction * (near + w2 / max(w, 1e-6));
        sum += w * (texture(source, at + offset) + texture(source, at - offset));
        total += 2.0 * w;
    }
    vec4 color = sum / total;

    float coverage = 1.0;
    if (maskRadius > 0.0) {
        vec2 halfSize = maskSize * 0.5;
        vec2 q = abs(qt_TexCoord0 * maskSize - halfSize) - (halfSize - vec2(maskRadius));
        float outside = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - maskRadius;
        coverage = clamp(0.5 - outside, 0.0, 1.0);
    }
    fragColor = color * (qt_Opacity * coverage);
}
