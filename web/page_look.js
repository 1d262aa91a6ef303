// The picture on the page in its look (the core names them and their
// order: src/player/look/look.h). The raw picture is always put into
// #screen at its own size; the look decides what is shown:
// - pixel: #screen itself, scaled by the browser in blocks;
// - sharp: #sharp. Where the browser draws on a GPU, the picture enlarged
//   by whole numbers with smoothing off, which the browser then smooths to
//   the shown size; without one (no WebGL, or only a software one), painted
//   by the page's face with the window's painter
//   (src/player/look/look_painter.h) at the size shown in device pixels,
//   which the browser shows pixel for pixel: scaling a picture each frame
//   in software cost the browser more than the painting;
// - crt: on a GPU, #crt, scan lines, an aperture mask and a glow drawn by
//   WebGL with the native painter's recipe (src/player/look/crt_beam.cpp);
//   without one, #sharp painted by the window's painter in crt (the
//   shader would cost several cores there).
const pageLook = {
  name: 'sharp',
  screen: null,
  sharp: null,
  crt: null,
  gl: null,          // { gl, uniforms } once WebGL is there
  noGpu: false,      // no WebGL, or a software one: the page's face paints the looks
  shownWidth: 0,
  shownHeight: 0,

  init(screen) {
    this.screen = screen;
    for (const id of ['sharp', 'crt']) {
      const c = document.createElement('canvas');
      c.id = id;
      c.hidden = true;
      screen.after(c);
      this[id] = c;
    }
    this.setUpWebGl();
  },
  // The look by its name; the canvas that shows it replaces the others.
  set(name) {
    this.name = name;
    this.screen.hidden = name !== 'pixel';
    this.sharp.hidden = !(name === 'sharp' || (name === 'crt' && this.noGpu));
    this.crt.hidden = !(name === 'crt' && !this.noGpu);
    this.draw();
  },
  // The shown size of the picture, in CSS pixels.
  layout(width, height) {
    this.shownWidth = width;
    this.shownHeight = height;
    for (const c of [this.screen, this.sharp, this.crt]) {
      c.style.width = width + 'px';
      c.style.height = height + 'px';
    }
    this.draw();
    if (this.paintedByCore() && runtimeInitialized) Module._bf_repaint();
  },
  // True where the page's face paints the look.
  paintedByCore() {
    return this.noGpu && this.name !== 'pixel';
  },
  // The device pixels to paint such a look at; [0, 0] for the others.
  paintedSize() {
    if (!this.paintedByCore() || !this.shownWidth) return [0, 0];
    const ratio = window.devicePixelRatio || 1;
    return [Math.max(1, Math.round(this.shownWidth * ratio)), Math.max(1, Math.round(this.shownHeight * ratio))];
  },
  // Rows fromRow .. fromRow + rows of the painted look, RGBA.
  putPainted(rgba, width, height, fromRow, rows) {
    if (this.sharp.width !== width || this.sharp.height !== height) {
      this.sharp.width = width;
      this.sharp.height = height;
    }
    // The rows straight from the page's memory: a small view each time
    // rather than a copy of up to a few megabytes.
    const band = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, rows);
    this.sharpContext().putImageData(band, 0, fromRow);
  },
  // The painted canvas goes to the screen on its own, not with the page's
  // other changes: without a GPU that spares the renderer's compositor a
  // copy of each picture (web/bench/page_cpu.sh).
  sharpContext() {
    return this.sharp.getContext('2d', { alpha: false, desynchronized: true });
  },
  // Draws the look on the GPU from #screen (after each picture, a resize, a new look).
  draw() {
    if (this.name === 'pixel' || this.paintedByCore() || !this.shownWidth) return;
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(this.shownWidth * ratio));
    const height = Math.max(1, Math.round(this.shownHeight * ratio));
    if (this.name === 'sharp') this.drawSharp(width, height);
    else this.drawCrt(width, height);
  },
  drawSharp(width, height) {
    const sw = this.screen.width, sh = this.screen.height;
    const across = Math.max(1, Math.floor(width / sw)), down = Math.max(1, Math.floor(height / sh));
    if (this.sharp.width !== sw * across || this.sharp.height !== sh * down) {
      this.sharp.width = sw * across;
      this.sharp.height = sh * down;
    }
    const context = this.sharpContext();
    context.imageSmoothingEnabled = false;
    context.drawImage(this.screen, 0, 0, this.sharp.width, this.sharp.height);
  },

  setUpWebGl() {
    const gl = this.crt.getContext('webgl', { alpha: false, antialias: false, preserveDrawingBuffer: true });
    if (!gl || softwareWebGl(gl)) {
      this.noGpu = true;
      return;
    }
    const shader = (type, text) => {
      const s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      return s;
    };
    const program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER, kCrtVertexShader));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER, kCrtFragmentShader));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
      this.noGpu = true;
      return;
    }
    gl.useProgram(program);
    const corners = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, corners);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    const at = gl.getAttribLocation(program, 'corner');
    gl.enableVertexAttribArray(at);
    gl.vertexAttribPointer(at, 2, gl.FLOAT, false, 0, 0);
    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    // (No destructuring here: the build's JavaScript minifier mangles it.)
    const settings = [gl.TEXTURE_MIN_FILTER, gl.NEAREST, gl.TEXTURE_MAG_FILTER, gl.NEAREST,
      gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE];
    for (let i = 0; i < settings.length; i += 2) gl.texParameteri(gl.TEXTURE_2D, settings[i], settings[i + 1]);
    const uniforms = {};
    for (const name of ['source', 'sourceSize', 'outSize', 'scanLines']) uniforms[name] = gl.getUniformLocation(program, name);
    this.gl = { gl, uniforms };
  },
  drawCrt(width, height) {
    const gl = this.gl.gl, uniforms = this.gl.uniforms;
    if (this.crt.width !== width || this.crt.height !== height) {
      this.crt.width = width;
      this.crt.height = height;
    }
    gl.viewport(0, 0, width, height);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, this.screen);
    gl.uniform1i(uniforms.source, 0);
    gl.uniform2f(uniforms.sourceSize, this.screen.width, this.screen.height);
    gl.uniform2f(uniforms.outSize, width, height);
    gl.uniform1f(uniforms.scanLines, scanLines(this.screen.height));
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  },
};

// True for WebGL drawn by a software rasteriser (as in a virtual machine
// or a browser without a GPU): the shader would cost several cores there,
// the window's painter a fraction of one.
function softwareWebGl(gl) {
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  return /SwiftShader|llvmpipe|softpipe|Software/i.test(renderer);
}

// The mask's and the glow's share, as in the shader below.
const kMaskOther = 0.6, kGlowLight = 26 / 256;

// Scan lines a monitor draws for a picture of that many lines: the
// 200-line modes are double-scanned.
function scanLines(height) { return height <= 240 ? 2 * height : height; }

const kCrtVertexShader = `
attribute vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;

// The native painter's recipe per output pixel: the source spread across by
// whole numbers and area, the two nearest scan lines each by its spot (a
// Gaussian whose width grows with the level, averaged over the pixel's
// height), the mask's stripes, and the glow (a box of the source around it).
const kCrtFragmentShader = `
precision highp float;
uniform sampler2D source;
uniform vec2 sourceSize, outSize;
uniform float scanLines;
const float spotDark = 0.18, spotBright = 0.44, gain = 1.12, maskOther = ${kMaskOther}, glowLight = ${kGlowLight};

vec3 texel(float x, float row) { return texture2D(source, vec2((x + 0.5) / sourceSize.x, (row + 0.5) / sourceSize.y)).rgb; }
// The source row across at output column x, as the sharp look spreads it.
vec3 across(float x, float row) {
  float k = max(1.0, floor(outSize.x / sourceSize.x));
  float scale = sourceSize.x * k / outSize.x;
  float lo = x * scale, hi = (x + 1.0) * scale;
  float first = floor(lo / k), second = floor((hi - 0.001) / k);
  if (first == second) return texel(first, row);
  float share = (hi - second * k) / (hi - lo);
  return mix(texel(first, row), texel(second, row), share);
}
float spot(float d, float width) { return exp(-d * d / (2.0 * width * width)); }

void main() {
  float x = floor(gl_FragCoord.x), y = outSize.y - 1.0 - floor(gl_FragCoord.y);
  float pitch = outSize.y / scanLines;
  float shift = floor(pitch / 2.0) + 0.5 - pitch / 2.0;
  float at = (y + 0.5 - shift) / pitch - 0.5;
  float above = floor(at);
  vec2 dark = vec2(0.0), bright = vec2(0.0);
  for (int k = 0; k < 8; ++k) {
    float s = (y + (float(k) + 0.5) / 8.0 - shift) / pitch - 0.5;
    dark += vec2(spot(s - above, spotDark), spot(above + 1.0 - s, spotDark)) / 8.0;
    bright += vec2(spot(s - above, spotBright), spot(above + 1.0 - s, spotBright)) / 8.0;
  }
  if (above < 0.0) { dark.x = 0.0; bright.x = 0.0; }
  if (above + 1.0 >= scanLines) { dark.y = 0.0; bright.y = 0.0; }
  float lineA = clamp(above, 0.0, scanLines - 1.0), lineB = clamp(above + 1.0, 0.0, scanLines - 1.0);
  float rowA = floor(lineA * sourceSize.y / scanLines), rowB = floor(lineB * sourceSize.y / scanLines);
  vec3 a = across(x, rowA), b = across(x, rowB);
  vec3 beam = a * gain * (dark.x + (bright.x - dark.x) * a) + b * gain * (dark.y + (bright.y - dark.y) * b);
  float stripe = max(1.0, floor(outSize.x / 1280.0));
  float colour = mod(floor(x / stripe), 3.0);
  vec3 mask = vec3(maskOther);
  if (colour == 0.0) mask.r = 1.0; else if (colour == 1.0) mask.g = 1.0; else mask.b = 1.0;
  // The glow: the source around the nearer line's row, sampled on a grid.
  float rowGlow = at - above < 0.5 ? rowA : rowB;
  float sx = (x + 0.5) * sourceSize.x / outSize.x - 0.5;
  float rx = max(1.0, floor(sourceSize.x / 160.0)), ry = max(1.0, floor(sourceSize.y / 100.0));
  vec3 glow = vec3(0.0);
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      glow += texel(clamp(floor(sx + float(i) * rx), 0.0, sourceSize.x - 1.0),
                    clamp(rowGlow + float(j) * ry, 0.0, sourceSize.y - 1.0));
  gl_FragColor = vec4(min(min(beam, vec3(2.0)) * mask + glow * glowLight / 9.0, vec3(1.0)), 1.0);
}`;
