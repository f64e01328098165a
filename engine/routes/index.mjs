// Every resource module of the API.
import system from './system.mjs';
import projects from './projects.mjs';
import tasks from './tasks.mjs';
import work from './work.mjs';
import integrations from './integrations.mjs';
import backup from './backup.mjs';

export const routeModules = [system, projects, tasks, work, integrations, backup];
