// The page around the program: the start view, full screen, and the `host`
// object the web back end talks to (clock, input queue, canvas, dialog).
// Each start makes a new instance of the module, as a new process would be,
// in the memory of the last run that ended well, cleared: memory the browser
// has not yet collected must not add up over starts (a phone runs out).
//
// Events go to the back end as objects with a `type` and named numbers; the
// back end (web_backend.cpp) holds their one layout.
//
// For tests, `?fps=N` puts the program on a virtual clock of N frames a
// second that stops at every flip until velkaroTest.step() lets it go on,
// and `?fault=Call` makes that DirectDraw or system call fail.
'use strict';
(() => {
    const params = new URLSearchParams(location.search);
    const virtualFps = Number(params.get('fps')) || 0;
    const fault = params.get('fault') || '';

    const startView = document.getElementById('start');
    const button = document.getElementById('start-button');
    const status = document.getElementById('status');
    const stage = document.getElementById('stage');
    const canvas = document.getElementById('screen');
    const box = document.getElementById('box');
    const context = canvas.getContext('2d', { alpha: false });

    // Compiled while the start view is read, so the button only instantiates.
    // A module that failed to load or to start is fetched again by the next
    // start, from the server: a revalidated copy may be the same bad one.
    let compiled = null;
    let loadFailed = false;
    let memory = null;
    function load() {
        if (!compiled) {
            compiled = fetch('velkaro.wasm', { cache: loadFailed ? 'reload' : 'default' })
                .then(r => { if (!r.ok) throw new Error('velkaro.wasm: HTTP ' + r.status); return r.arrayBuffer(); })
                .then(bytes => WebAssembly.compile(bytes));
        }
        return compiled;
    }
    function failed(what, e) {
        console.error(e);
        loadFailed = true;
        compiled = null;
        status.textContent = 'Velkaro could not be ' + what + ': ' + (e && e.message || e) + '. Start tries again.';
        button.disabled = false;
        button.textContent = 'Start';
    }
    load().then(() => { button.disabled = false; button.textContent = 'Start'; }, e => failed('loaded', e));

    // The start view's picture at a whole number of device pixels per
    // picture pixel, or a whole number of picture pixels per device pixel,
    // so that nearest-pixel scaling leaves it sharp: the largest such size
    // that the first view holds whole, or, where none does (a phone, whose
    // first view is the text and the button), the largest the width holds.
    const preview = document.getElementById('preview');
    function sizePreview() {
        if (startView.hidden) return;
        const style = getComputedStyle(startView);
        const columns = style.display === 'grid' ? style.gridTemplateColumns.split(' ') : [];
        const width = columns.length > 1 ? parseFloat(columns[columns.length - 1])
            : startView.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        const room = Math.floor(width * devicePixelRatio);
        const top = preview.getBoundingClientRect().top + scrollY;
        const roomHigh = Math.floor((innerHeight - top - 16) * devicePixelRatio);
        const w = preview.naturalWidth || 800, h = preview.naturalHeight || 600;
        const sizes = [];
        for (let k = Math.floor(room / w); k >= 1; --k) sizes.push(k * w);
        for (const m of [2, 4, 5, 8, 10, 20]) if (w % m === 0 && h % m === 0) sizes.push(w / m);
        const fits = sizes.filter(d => d <= room);
        const device = fits.find(d => d * h / w <= roomHigh) || fits[0] || w / 20;
        preview.style.width = device / devicePixelRatio + 'px';
    }
    sizePreview();
    preview.addEventListener('load', sizePreview);
    addEventListener('resize', sizePreview);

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

    // Every change of the canvas's place, size or pixel density: the back
    // end lays the picture out again, and the pointer's next position counts
    // from where the pointer then is (it has not moved; its coordinates have).
    let view = 0;
    function viewChanged() {
        ++view;
        sizePreview();
        if (run) run.events.push({ type: 'layout' });
    }

    new ResizeObserver(entries => {
        const e = entries[entries.length - 1];
        const exact = e.devicePixelContentBoxSize && e.devicePixelContentBoxSize[0];
        // The exact device pixels where the browser knows them (fitCanvas
        // sees whether an emulated screen, in tests, left them unscaled).
        observedSize = exact ? [exact.inlineSize, exact.blockSize] : null;
        viewChanged();
    }).observe(canvas);

    // A new device-pixel ratio (zoom, another monitor) need not resize the
    // canvas's CSS box.
    (function watchRatio() {
        matchMedia('(resolution: ' + devicePixelRatio + 'dppx)').addEventListener('change', () => {
            viewChanged();
            watchRatio();
        }, { once: true });
    })();

    const reasons = { Escape: 'Esc was pressed', Space: 'Space was pressed' };

    function codePoint(key) {
        const c = key.codePointAt(0);
        return c !== undefined && String.fromCodePoint(c) === key ? c : 0;
    }

    function onKey(e) {
        if (!run || run.boxOpen) return;
        e.preventDefault();
        run.events.push({ type: e.type, repeat: e.repeat, key: codePoint(e.key), code: e.code });
    }

    // The canvas's box as the pointer's coordinates were last read against;
    // a pointer event that finds it changed reports the change first, since
    // the resize observer may only run after it.
    let pointerBox = null;
    function pointerPlace(e) {
        const r = canvas.getBoundingClientRect();
        if (r.width <= 0 || r.height <= 0) return null;
        const place = [r.left, r.top, r.width, r.height, canvas.width, canvas.height].join();
        if (pointerBox !== null && place !== pointerBox) viewChanged();
        pointerBox = place;
        // Device pixels of the canvas, fractional where the browser gives
        // fractional coordinates; `unit` is one CSS pixel in them.
        const unit = canvas.width / r.width;
        return { x: (e.clientX - r.left) * unit, y: (e.clientY - r.top) * canvas.height / r.height, unit };
    }

    function onPointerMove(e) {
        if (!run || run.boxOpen || e.pointerType === 'touch') return;
        // Each step the device made, not only the last of a frame.
        const steps = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
        for (const m of steps.length ? steps : [e]) {
            const p = pointerPlace(m);
            if (!p) return;
            run.events.push({ type: 'pointermove', x: p.x, y: p.y, unit: p.unit, view, buttons: e.buttons,
                shift: e.shiftKey, ctrl: e.ctrlKey });
        }
    }

    // No keys and no hovering pointer on a touch screen: a tap ends it, as a
    // jump of the mouse does.
    function onPointerDown(e) {
        if (!run || run.boxOpen || e.pointerType !== 'touch') return;
        const p = pointerPlace(e);
        if (p) run.events.push({ type: 'tap', x: p.x, y: p.y, unit: p.unit, view });
    }

    addEventListener('keydown', onKey);
    addEventListener('keyup', onKey);
    addEventListener('pointermove', onPointerMove);
    stage.addEventListener('pointerdown', onPointerDown);
    addEventListener('focus', () => run && run.events.push({ type: 'focus', on: true }));
    addEventListener('blur', () => run && run.events.push({ type: 'focus', on: false }));
    document.addEventListener('visibilitychange', () => {
        if (!run) return;
        run.events.push({ type: 'visibility', on: !document.hidden });
        // A hidden page gets no animation frames: the flip waiting for one
        // goes on now.
        if (document.hidden && run.frameWaiter) run.frameWaiter();
    });
    document.addEventListener('fullscreenchange', () => {
        viewChanged();
        if (!run) return;
        if (document.fullscreenElement) {
            run.fullscreen = true;
        } else if (run.fullscreen && !stage.hidden) {
            // Leaving full screen closes the program's window.
            run.fullscreen = false;
            run.events.push({ type: 'close' });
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
                    if (e.type === 'keydown') r.lastInput = reasons[e.code] || 'a key was pressed';
                    else if (e.type === 'pointermove') r.lastInput = 'the mouse moved';
                    else if (e.type === 'tap') r.lastInput = 'the screen was tapped';
                    else if (e.type === 'close') r.lastInput = 'full screen was left';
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
                return new Promise(resolve => {
                    const go = () => {
                        if (r.frameWaiter !== go) return;
                        r.frameWaiter = null;
                        if (flip === 1) r.firstFrame = performance.now();
                        resolve();
                    };
                    r.frameWaiter = go;
                    // Hidden, the page gets no animation frames; timers go
                    // on, slowed down by the browser.
                    if (document.hidden) setTimeout(go, 16);
                    else requestAnimationFrame(go);
                });
            },
            // Idle, the program sleeps until input or its next timer.
            waitEvent(millis) {
                if (r.events.length) return Promise.resolve();
                return new Promise(resolve => {
                    const done = () => {
                        clearTimeout(timer);
                        r.wake = null;
                        resolve();
                    };
                    const timer = setTimeout(done, millis);
                    r.wake = done;
                });
            },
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
        // A run that stopped on an error may still hold its memory; a clean
        // one leaves it to the next.
        if (code < 0 && r.memory === memory) memory = null;
        r.frameWaiter = null;
        r.resume = null;
        for (const w of r.parkWaiters.splice(0)) w(-1);
        if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
        stage.hidden = true;
        startView.hidden = false;
        sizePreview();
        status.textContent = code < 0 ? 'Velkaro stopped on an error (the console tells more).'
            : r.boxShown ? 'Velkaro could not bring up its display and has ended.'
            : 'Velkaro has ended: ' + (r.lastInput || 'it was closed') + '. Start it again with the button.';
        button.disabled = false;
        button.focus();
    }

    async function start() {
        if (run) return;
        const r = { events: [], flips: 0, frameWaiter: null, stopAt: 1, parked: 0, parkWaiters: [], clicked: performance.now(),
            firstPut: 0, firstFrame: 0, fullscreen: false, boxOpen: false, wake: null };
        // An event wakes a program that sleeps while idle.
        r.events.push = (...items) => {
            const n = Array.prototype.push.apply(r.events, items);
            if (r.wake) r.wake();
            return n;
        };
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
        let step = 'loaded';
        try {
            const module = await load();
            step = 'started';
            // A module that cannot be instantiated (too little memory, a
            // wrong file) leaves createVelkaro's promise pending for good.
            let instantiateFailed;
            const notInstantiated = new Promise((_, reject) => { instantiateFailed = reject; });
            const settings = {
                host: makeHost(r),
                instantiateWasm(imports, receive) {
                    // The program starts inside receive: what it throws there
                    // ends this run.
                    WebAssembly.instantiate(module, imports).then(instance => {
                        r.memory = memory = imports.env.memory;
                        receive(instance);
                    }, instantiateFailed).catch(e => { console.error(e); if (!r.ended) finish(r, -1); });
                    return {};
                },
                onAbort(what) { console.error('velkaro: ' + what); if (!r.ended) finish(r, -1); },
            };
            if (memory) {
                new Uint8Array(memory.buffer).fill(0);
                settings.wasmMemory = memory;
            }
            await Promise.race([createVelkaro(settings), notInstantiated]);
        } catch (e) {
            if (r.ended) return console.error(e);
            if (!r.memory) memory = null;
            finish(r, -1);
            failed(step, e);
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
