import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';

// The page's icon is the very file the desktop program embeds as its own icon,
// so it is taken from config/ instead of keeping a second copy under public/.
const programIcon = fileURLToPath(new URL('../config/icons/icon.ico', import.meta.url));

function programIconAsset(): Plugin {
  return {
    name: 'program-icon',
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'icon.ico', source: readFileSync(programIcon) });
    },
  };
}

export default defineConfig({
  // Relative addresses: the same build is served by the engine under /app/
  // and by the desktop program's own scheme at its root.
  base: './',
  plugins: [react(), programIconAsset()],
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    chunkSizeWarningLimit: 2048,
    rolldownOptions: {
      output: {
        // One shared chunk for what every page needs besides the entry (the UI
        // and routing libraries, the engine link, the app state and the icons),
        // and one chunk per graph library, so a view loads only what it draws with.
        codeSplitting: {
          groups: [
            { name: 'graph3d', test: /node_modules[\\/](three|3d-force-graph|three-[^\\/]+|d3-[^\\/]+|kapsule|ngraph[^\\/]*|accessor-fn|float-tooltip|polished|tinycolor2|lodash-es|data-bind-mapper|preact)[\\/]/ },
            { name: 'graph2d', test: /node_modules[\\/](sigma|graphology[^\\/]*)[\\/]/ },
            {
              name: 'icons',
              test: /node_modules[\\/](react|react-router|scheduler|cookie|set-cookie-parser)[\\/]|[\\/]web[\\/]engine[\\/](?!desktop)|[\\/]web[\\/]shell[\\/]kit[\\/](icons|Topbar)\.tsx$/,
            },
          ],
        },
      },
    },
  },
});
