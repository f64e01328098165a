import { lazy, Suspense, type ReactNode } from 'react';
import { HashRouter, Route, Routes, useLocation } from 'react-router';
import type { Adapter } from '../engine/adapter';
import { AppProvider } from '../engine/AppProvider';
import { IndexRedirect } from './IndexRedirect';
import { Shell } from './Shell';
import { ShortcutProvider } from './kit/shortcuts';
import { SkeletonRows } from './kit/states';
import { StatusGate } from './StatusGate';
import { ToastHost } from './ToastHost';
import { UpdateBanner } from './UpdateBanner';
import { ViewBoundary } from './ViewBoundary';

// Each view is its own chunk, fetched on its first visit.
const Onboarding = lazy(() => import('../views/setup/Onboarding').then((m) => ({ default: m.Onboarding })));
const Cluster = lazy(() => import('../views/cluster/Cluster').then((m) => ({ default: m.Cluster })));
const Board = lazy(() => import('../views/work/Board').then((m) => ({ default: m.Board })));
const FileView = lazy(() => import('../views/work/FileView').then((m) => ({ default: m.FileView })));
const Brief = lazy(() => import('../views/work/Brief').then((m) => ({ default: m.Brief })));
const Connections = lazy(() => import('../views/setup/Connections').then((m) => ({ default: m.Connections })));
const Health = lazy(() => import('../views/work/Health').then((m) => ({ default: m.Health })));
const Activity = lazy(() => import('../views/work/Activity').then((m) => ({ default: m.Activity })));

export function AppRoutes() {
  return (
    <Routes>
      <Route path="/welcome" element={<Onboarding />} />
      {/* Outside the layout: it mounts (and counts a visit) only where the index route sends the page. */}
      <Route index element={<IndexRedirect />} />
      <Route element={<Shell />}>
        <Route path="/cluster" element={<Cluster />} />
        <Route path="/cluster/:slug" element={<Cluster />} />
        <Route path="/board/:slug" element={<Board />} />
        <Route path="/file/:slug/:id" element={<FileView />} />
        <Route path="/brief/:slug" element={<Brief />} />
        <Route path="/connections" element={<Connections />} />
        <Route path="/health" element={<Health />} />
        <Route path="/activity" element={<Activity />} />
      </Route>
      <Route path="*" element={<IndexRedirect />} />
    </Routes>
  );
}

/** The app-level boundary, cleared by every change of route. */
export function RouteBoundary({ children }: { children: ReactNode }) {
  return <ViewBoundary route={useLocation().pathname}>{children}</ViewBoundary>;
}

const loading = (
  <div className="page">
    <SkeletonRows />
  </div>
);

/** The component tree of the web interface, outermost first. */
export function App({ adapter }: { adapter: Adapter }) {
  return (
    <AppProvider adapter={adapter}>
      <ShortcutProvider>
        <UpdateBanner />
        <HashRouter>
          <StatusGate>
            <RouteBoundary>
              <Suspense fallback={loading}>
                <AppRoutes />
              </Suspense>
            </RouteBoundary>
          </StatusGate>
        </HashRouter>
        <ToastHost />
      </ShortcutProvider>
    </AppProvider>
  );
}
