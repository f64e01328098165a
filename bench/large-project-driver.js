// Put into the interface's page by bench/large-project.mjs, before the
// interface's own scripts. `window.benchRun` (written into the page by the
// benchmark for each launch) names the start project and the settings. The
// page's side of the measurement: when the map holds the new system's files,
// when each key reached the page, when the board's cards are drawn, and every
// stretch of more than 50 ms in which the page ran no timer (a long task).
// Times are wall-clock milliseconds, comparable with the benchmark's own.
(function () {
  const run = window.benchRun;
  const now = () => performance.timeOrigin + performance.now();
  const send = (kind, data) =>
    fetch(run.report, { method: 'POST', mode: 'no-cors', body: JSON.stringify({ kind, at: now(), ...data }) }).catch(() => {});

  // The settings and the project the interface opens on.
  const settings = JSON.parse(localStorage.getItem('quillanthorpe.settings') || '{}');
  localStorage.setItem(
    'quillanthorpe.settings',
    JSON.stringify({ ...settings, renderer: '3d', theme: 'dark', showFps: false, reducedMotion: run.reducedMotion }),
  );
  localStorage.setItem('quillanthorpe.lastProject', run.start);
  localStorage.setItem('quillanthorpe.lastVisit', new Date().toISOString());

  // Long tasks: a timer every 10 ms; a late one means the page was busy.
  if (run.longTasks) {
    const tasks = [];
    let last = performance.now();
    const tick = () => {
      const t = performance.now();
      if (t - last > 60) tasks.push([performance.timeOrigin + last, t - last - 10]);
      last = t;
      setTimeout(tick, 10);
    };
    setTimeout(tick, 10);
    setInterval(() => {
      if (tasks.length) send('tasks', { tasks: tasks.splice(0) });
    }, 1000);
  }

  window.addEventListener('keydown', (event) => send('key', { key: event.key }), true);

  let seenStars = -1;
  let boardDrawn = false;
  const look = () => {
    const map = document.querySelector('.cluster');
    const stars = Number(/(\d+) file stars/.exec(map?.getAttribute('aria-label') ?? '')?.[1] ?? -1);
    if (stars !== seenStars) {
      seenStars = stars;
      send('stars', { stars, hash: location.hash });
    }
    const board = document.querySelector('.columns .task-card') !== null;
    if (board && !boardDrawn) {
      // Drawn: the frame after the cards went into the page.
      requestAnimationFrame(() => send('board', { cards: document.querySelectorAll('.task-card').length }));
    }
    boardDrawn = board;
  };
  new MutationObserver(look).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['aria-label'] });
  send('loaded', {});
})();
