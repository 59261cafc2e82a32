// The page around the program: the start view, full screen, and the `host`
// object the web back end talks to (clock, input queue, canvas, dialog).
// Each start makes a new instance of the module, as a new process would be.
//
// For tests, `?fps=N` puts the program on a virtual clock of N frames a
// second that stops at every flip until velkaroTest.step() lets it go on,
// and `?fault=Call` makes that DirectDraw or system call fail.
'use strict';
(() => {
    const params = new URLSearchParams(location.search);
    const virtualFps = Number(params.get('fps')) || 0;
    const fault = params.get('fault') || '';
    const Kind = { KeyDown: 1, KeyUp: 2, MouseMove: 3, Resize: 4, Focus: 5, Close: 6 };

    const startView = document.getElementById('start');
    const button = document.getElementById('start-button');
    const status = document.getElementById('status');
    const stage = document.getElementById('stage');
    const canvas = document.getElementById('screen');
    const box = document.getElementById('box');
    const context = canvas.getContext('2d', { alpha: false });

    // Compiled while the start view is read, so the button only instantiates.
    const compiled = fetch('velkaro.wasm')
        .then(r => { if (!r.ok) throw new Error('velkaro.wasm: HTTP ' + r.status); return r.arrayBuffer(); })
        .then(bytes => WebAssembly.compile(bytes));
    compiled.then(() => { button.disabled = false; button.textContent = 'Start'; },
        e => { status.textContent = 'The program could not be loaded: ' + e.message; console.error(e); });

    let run = null; // the running program
    let observedSize = null; // the canvas's size in device pixels, when the browser has told it

    // The canvas takes a new size only when the program draws it again, so
    // it never shows an empty frame (nor, to a test, an empty canvas).
    function fitCanvas() {
        const b = canvas.getBoundingClientRect();
        let size = [Math.round(b.width * devicePixelRatio), Math.round(b.height * devicePixelRatio)];
        if (observedSize && Math.abs(observedSize[0] - size[0]) <= 1 && Math.abs(observedSize[1] - size[1]) <= 1)
            size = observedSize;
        if (size[0] > 0 && size[1] > 0 && (canvas.width !== size[0] || canvas.height !== size[1])) {
            canvas.width = size[0];
            canvas.height = size[1];
        }
    }

    new ResizeObserver(entries => {
        const e = entries[entries.length - 1];
        const exact = e.devicePixelContentBoxSize && e.devicePixelContentBoxSize[0];
        // The exact device pixels where the browser knows them (fitCanvas
        // sees whether an emulated screen, in tests, left them unscaled).
        observedSize = exact ? [exact.inlineSize, exact.blockSize] : null;
        if (run) run.events.push({ kind: Kind.Resize, fields: [] });
    }).observe(canvas);

    const reasons = { Escape: 'Esc was pressed', Space: 'Space was pressed' };

    function codePoint(key) {
        const c = key.codePointAt(0);
        return c !== undefined && String.fromCodePoint(c) === key ? c : 0;
    }

    function onKey(e) {
        if (!run || run.boxOpen) return;
        e.preventDefault();
        run.events.push({ kind: e.type === 'keydown' ? Kind.KeyDown : Kind.KeyUp,
            fields: [e.repeat ? 1 : 0, codePoint(e.key)], code: e.code });
    }

    function onMouse(e) {
        if (!run || run.boxOpen) return;
        const r = canvas.getBoundingClientRect();
        if (r.width <= 0 || r.height <= 0) return;
        const x = Math.floor((e.clientX - r.left) * canvas.width / r.width);
        const y = Math.floor((e.clientY - r.top) * canvas.height / r.height);
        // DOM buttons: 1 left, 2 right, 4 middle; the back end takes SDL's order.
        const b = e.buttons;
        const buttons = (b & 1) | (b & 4 ? 2 : 0) | (b & 2 ? 4 : 0);
        run.events.push({ kind: Kind.MouseMove, fields: [x, y, buttons, e.shiftKey ? 1 : 0, e.ctrlKey ? 1 : 0] });
    }

    addEventListener('keydown', onKey);
    addEventListener('keyup', onKey);
    addEventListener('mousemove', onMouse);
    addEventListener('focus', () => run && run.events.push({ kind: Kind.Focus, fields: [1] }));
    addEventListener('blur', () => run && run.events.push({ kind: Kind.Focus, fields: [0] }));
    document.addEventListener('fullscreenchange', () => {
        if (!run) return;
        if (document.fullscreenElement) {
            run.fullscreen = true;
        } else if (run.fullscreen && !stage.hidden) {
            // Leaving full screen closes the program's window.
            run.fullscreen = false;
            run.events.push({ kind: Kind.Close, fields: [] });
        }
    });

    function makeHost(r) {
        return {
            now: () => performance.now(),
            virtualFrameMicros: virtualFps ? Math.floor(1000000 / virtualFps) : 0,
            fault,
            canvasSize() {
                fitCanvas();
                return [canvas.width, canvas.height];
            },
            takeEvent() {
                const e = r.events.shift();
                if (e) {
                    if (e.kind === Kind.KeyDown) r.lastInput = reasons[e.code] || 'a key was pressed';
                    else if (e.kind === Kind.MouseMove) r.lastInput = 'the mouse moved';
                    else if (e.kind === Kind.Close) r.lastInput = 'full screen was left';
                }
                return e;
            },
            put(heap, pointer, width, height, x, y, w, h) {
                if (width !== canvas.width || height !== canvas.height) return; // a resize is on its way
                if (!r.image || r.imagePointer !== pointer || r.image.data.buffer !== heap.buffer ||
                    r.image.width !== width || r.image.height !== height) {
                    r.image = new ImageData(new Uint8ClampedArray(heap.buffer, pointer, width * height * 4), width, height);
                    r.imagePointer = pointer;
                }
                context.putImageData(r.image, 0, 0, x, y, w, h);
                if (!r.firstPut) r.firstPut = performance.now();
            },
            showCursor(visible) { stage.classList.toggle('no-cursor', !visible); },
            showStage(visible) {
                stage.hidden = !visible;
                if (!visible && document.fullscreenElement) document.exitFullscreen().catch(() => {});
            },
            ended(code) { finish(r, code); },
            waitFrame() {
                const flip = ++r.flips;
                if (virtualFps) {
                    if (flip < r.stopAt) return Promise.resolve();
                    return new Promise(resolve => {
                        r.resume = resolve;
                        r.parked = flip;
                        for (const w of r.parkWaiters.splice(0)) w(flip);
                    });
                }
                return new Promise(resolve => requestAnimationFrame(() => {
                    if (flip === 1) r.firstFrame = performance.now();
                    resolve();
                }));
            },
            yieldTurn: () => new Promise(resolve => setTimeout(resolve, 4)),
            messageBox(text, caption) {
                if (text !== null) {
                    document.getElementById('box-caption').textContent = caption;
                    document.getElementById('box-text').textContent = text;
                    r.boxOpen = true;
                    r.boxShown = text;
                    box.addEventListener('close', () => { r.boxOpen = false; r.events.length = 0; }, { once: true });
                    box.showModal();
                }
                return new Promise(resolve => setTimeout(() => resolve(r.boxOpen ? 0 : 1), 16));
            },
        };
    }

    function finish(r, code) {
        r.ended = true;
        r.code = code;
        if (run === r) run = null;
        for (const w of r.parkWaiters.splice(0)) w(-1);
        if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
        stage.hidden = true;
        startView.hidden = false;
        status.textContent = code < 0 ? 'Velkaro stopped on an error (the console tells more).'
            : r.boxShown ? 'Velkaro could not bring up its display and has ended.'
            : 'Velkaro has ended: ' + (r.lastInput || 'it was closed') + '. Start it again with the button.';
        button.disabled = false;
        button.focus();
    }

    async function start() {
        if (run) return;
        const r = { events: [], flips: 0, stopAt: 1, parked: 0, parkWaiters: [], clicked: performance.now(),
            firstPut: 0, firstFrame: 0, fullscreen: false, boxOpen: false };
        run = r;
        velkaroTest.run = r;
        button.disabled = true;
        status.textContent = '';
        startView.hidden = true;
        stage.hidden = false;
        if (stage.requestFullscreen) {
            stage.requestFullscreen({ navigationUI: 'hide' }).then(() => {
                // In full screen Esc goes to the program; holding it leaves.
                if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
            }, () => {});
        }
        try {
            const module = await compiled;
            await createVelkaro({
                host: makeHost(r),
                instantiateWasm(imports, receive) {
                    WebAssembly.instantiate(module, imports).then(instance => receive(instance));
                    return {};
                },
                onAbort(what) { console.error('velkaro: ' + what); if (!r.ended) finish(r, -1); },
            });
        } catch (e) {
            console.error(e);
            if (!r.ended) finish(r, -1);
        }
    }

    button.addEventListener('click', start);

    // Hooks for the end-to-end test.
    const velkaroTest = {
        run: null,
        // With ?fps: let the program draw n more frames (0: none, waiting for
        // its first flip at the start); resolves to the flip it then waits at
        // (-1 when it ended first).
        step(n) {
            const r = velkaroTest.run;
            if (!r || r.ended) return Promise.resolve(-1);
            return new Promise(resolve => {
                if (r.resume && n === 0) return resolve(r.parked);
                r.parkWaiters.push(resolve);
                if (!r.resume) return; // on its way to the flip it stops at
                r.stopAt = r.parked + n;
                const go = r.resume;
                r.resume = null;
                go();
            });
        },
    };
    window.velkaroTest = velkaroTest;
})();
