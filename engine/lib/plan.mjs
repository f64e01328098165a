// Plan texts: "## phase" headings with list or check-list items.

/** Phases of a plan text: "## name" headings with list or check-list items. */
export function planPhases(text) {
  const phases = [];
  for (const line of text.split(/\r?\n/)) {
    const heading = /^##\s+(.+?)\s*$/.exec(line);
    if (heading && !line.startsWith('###')) {
      phases.push({ name: heading[1], items: [] });
      continue;
    }
    const item = /^\s*[-*]\s+(?:\[( |x|X)\]\s+)?(.+?)\s*$/.exec(line);
    if (item) {
      if (!phases.length) phases.push({ name: 'Plan', items: [] });
      phases[phases.length - 1].items.push({ text: item[2], done: item[1] !== undefined && item[1] !== ' ' });
    }
  }
  return phases.filter((phase) => phase.items.length);
}
