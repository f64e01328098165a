// Every resource module of the API.
import health from './health.mjs';
import projects from './projects.mjs';
import files from './files.mjs';
import timeline from './timeline.mjs';
import tasks from './tasks.mjs';
import brief from './brief.mjs';
import hygiene from './hygiene.mjs';
import search from './search.mjs';
import connections from './connections.mjs';
import stats from './stats.mjs';
import capture from './capture.mjs';
import pairing from './pairing.mjs';
import record from './record.mjs';
import backup from './backup.mjs';

export const routeModules = [health, projects, files, timeline, tasks, brief, hygiene, search, connections, stats, capture, pairing, record, backup];
