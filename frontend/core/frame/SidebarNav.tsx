import { useEffect, useState } from 'react';
import { Link, useLocation, useNavigate } from 'react-router';
import {
  BarChart3,
  BookOpen,
  Briefcase,
  ChevronDown,
  ChevronRight,
  FolderKanban,
  Gift,
  LayoutDashboard,
  ListChecks,
  Package,
  PanelLeft,
  Receipt,
  Settings,
  Shield,
  ShieldCheck,
  Users,
  Wallet,
  type LucideIcon,
} from 'lucide-react';
import { publicAssetUrl } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { cn } from '@/core/ui';
import { Menu, MenuContent, MenuItem, MenuLabel, MenuSeparator, MenuTrigger } from '@/core/ui/Menu';
import {
  NAV_SECTIONS,
  canSeeAdmin,
  initialOpenGroups,
  isLinkActive,
  openGroupsAfterNavigation,
  portfolioPageId,
  type GroupId,
  type IconName,
  type NavGroup,
  type NavLink,
  type OpenGroups,
} from './navModel';
import { useSidebar } from './SidebarState';
import { UserAvatar } from './UserAvatar';

const ICONS: Record<IconName, LucideIcon> = {
  dashboard: LayoutDashboard,
  portfolios: Briefcase,
  projects: FolderKanban,
  tasks: ListChecks,
  clients: Users,
  services: Package,
  billing: Receipt,
  bookkeeping: BookOpen,
  compliance: ShieldCheck,
  payroll: Wallet,
  reports: BarChart3,
  affiliates: Gift,
  admin: Shield,
  settings: Settings,
};

const EXPANDED_WIDTH = 232;
const COLLAPSED_WIDTH = 60;

const rowClass = (active: boolean, collapsed: boolean) =>
  cn(
    'flex w-full items-center gap-3 rounded-md px-2.5 py-2 text-sm transition-colors',
    collapsed && 'justify-center px-0',
    active ? 'bg-primary/10 font-medium text-primary' : 'text-foreground/80 hover:bg-muted hover:text-foreground',
  );

function EntryIcon({ name }: { name?: IconName }) {
  if (!name) return null;
  const Icon = ICONS[name];
  return <Icon className="h-4 w-4 shrink-0" aria-hidden="true" />;
}

function TopLink({ entry, path, collapsed }: { entry: NavLink; path: string; collapsed: boolean }) {
  const active = isLinkActive(entry, path);
  return (
    <Link
      to={entry.to}
      className={rowClass(active, collapsed)}
      aria-current={active ? 'page' : undefined}
      title={collapsed ? entry.label : undefined}
    >
      <EntryIcon name={entry.icon} />
      {collapsed ? <span className="sr-only">{entry.label}</span> : <span className="truncate">{entry.label}</span>}
    </Link>
  );
}

function SubLink({ entry, path }: { entry: NavLink; path: string }) {
  const active = isLinkActive(entry, path);
  return (
    <Link
      to={entry.to}
      aria-current={active ? 'page' : undefined}
      className={cn(
        'block rounded-md py-1.5 pl-9 pr-2 text-sm transition-colors',
        active ? 'bg-primary/10 font-medium text-primary' : 'text-foreground/70 hover:bg-muted hover:text-foreground',
      )}
    >
      {entry.label}
    </Link>
  );
}

function GroupHeader({
  label,
  icon,
  active,
  open,
  collapsed,
  collapsedTo,
  onToggle,
}: {
  label: string;
  icon: IconName;
  active: boolean;
  open: boolean;
  collapsed: boolean;
  collapsedTo: string;
  onToggle: () => void;
}) {
  const navigate = useNavigate();
  if (collapsed) {
    return (
      <button type="button" className={rowClass(active, true)} title={label} onClick={() => navigate(collapsedTo)}>
        <EntryIcon name={icon} />
        <span className="sr-only">{label}</span>
      </button>
    );
  }
  const Chevron = open ? ChevronDown : ChevronRight;
  return (
    <button type="button" className={rowClass(active, false)} aria-expanded={open} onClick={onToggle}>
      <EntryIcon name={icon} />
      <span className="flex-1 truncate text-left">{label}</span>
      <Chevron className="h-4 w-4 shrink-0 opacity-60" aria-hidden="true" />
    </button>
  );
}

function Group({
  group,
  path,
  open,
  collapsed,
  onToggle,
}: {
  group: NavGroup;
  path: string;
  open: boolean;
  collapsed: boolean;
  onToggle: () => void;
}) {
  return (
    <div>
      <GroupHeader
        label={group.label}
        icon={group.icon}
        active={group.highlightedOn(path)}
        open={open}
        collapsed={collapsed}
        collapsedTo={group.collapsedTo}
        onToggle={onToggle}
      />
      {open && !collapsed ? (
        <div className="mt-0.5 space-y-0.5">
          {group.items.map((item) =>
            item.kind === 'heading' ? (
              <p
                key={`h-${item.label}`}
                className="pb-0.5 pl-9 pt-2 text-[11px] font-semibold uppercase tracking-wide text-muted-foreground"
              >
                {item.label}
              </p>
            ) : (
              <SubLink key={item.to} entry={item} path={path} />
            ),
          )}
        </div>
      ) : null}
    </div>
  );
}

function BrandLogo({ collapsed }: { collapsed: boolean }) {
  const [failed, setFailed] = useState(false);
  const src = publicAssetUrl('/brand/logo.png');
  if (failed || !src) {
    return <span className="truncate text-lg font-bold text-primary">{collapsed ? 'V' : 'Vessra'}</span>;
  }
  return (
    <img
      src={src}
      alt="Vessra"
      className={cn('h-8 object-contain', collapsed ? 'w-8' : 'max-w-[140px]')}
      onError={() => setFailed(true)}
    />
  );
}

function AccountFoot({ collapsed }: { collapsed: boolean }) {
  const { user, logout, getUserDisplayName } = useAuth();
  const navigate = useNavigate();
  return (
    <Menu>
      <MenuTrigger asChild>
        <button
          type="button"
          className={cn(
            'flex w-full items-center gap-2 rounded-md p-2 text-left hover:bg-muted',
            collapsed && 'justify-center p-1',
          )}
          aria-label="My Account"
        >
          <UserAvatar user={user} />
          {collapsed ? null : (
            <span className="min-w-0 flex-1">
              <span className="block truncate text-sm font-medium">{getUserDisplayName()}</span>
              <span className="block truncate text-xs text-muted-foreground">{user?.email}</span>
            </span>
          )}
        </button>
      </MenuTrigger>
      <MenuContent side="top" align="start">
        <MenuLabel>My Account</MenuLabel>
        <MenuSeparator />
        <MenuItem onSelect={() => navigate('/profile')}>Profile Settings</MenuItem>
        <MenuItem>Preferences</MenuItem>
        <MenuSeparator />
        <MenuItem onSelect={() => logout()}>Sign Out</MenuItem>
      </MenuContent>
    </Menu>
  );
}

function SidebarContents({ collapsed, onCollapseToggle }: { collapsed: boolean; onCollapseToggle?: () => void }) {
  const { pathname } = useLocation();
  const { user } = useAuth();
  const [openGroups, setOpenGroups] = useState<OpenGroups>(() => initialOpenGroups(pathname));
  const toggleGroup = (id: GroupId) => setOpenGroups((groups) => ({ ...groups, [id]: !groups[id] }));

  useEffect(() => {
    setOpenGroups((groups) => openGroupsAfterNavigation(groups, pathname));
  }, [pathname]);

  const portfolioId = portfolioPageId(pathname);
  const showAdmin = canSeeAdmin(user?.global_role);

  return (
    <div className="flex h-full flex-col">
      <div className={cn('flex h-14 items-center gap-2 border-b border-border px-3', collapsed && 'justify-center px-1')}>
        <Link to="/" className="flex min-w-0 flex-1 items-center justify-center">
          <BrandLogo collapsed={collapsed} />
        </Link>
        {onCollapseToggle && !collapsed ? (
          <button
            type="button"
            onClick={onCollapseToggle}
            className="rounded-md p-1.5 text-muted-foreground hover:bg-muted"
            aria-label="Collapse sidebar"
            title="Collapse sidebar (Ctrl+B)"
          >
            <PanelLeft className="h-4 w-4" aria-hidden="true" />
          </button>
        ) : null}
      </div>
      {onCollapseToggle && collapsed ? (
        <button
          type="button"
          onClick={onCollapseToggle}
          className="mx-auto mt-2 rounded-md p-1.5 text-muted-foreground hover:bg-muted"
          aria-label="Expand sidebar"
          title="Expand sidebar (Ctrl+B)"
        >
          <PanelLeft className="h-4 w-4" aria-hidden="true" />
        </button>
      ) : null}
      <nav className="flex-1 space-y-1 overflow-y-auto px-2 py-3" aria-label="Main">
        {NAV_SECTIONS.map((section, index) => (
          <div key={index} className={cn('space-y-0.5', index > 0 && 'border-t border-border pt-2')}>
            {section.map((entry) => {
              if (entry.kind === 'link') {
                if (entry.adminOnly && !showAdmin) return null;
                return <TopLink key={entry.to} entry={entry} path={pathname} collapsed={collapsed} />;
              }
              if (entry.kind === 'group') {
                return (
                  <Group
                    key={entry.id}
                    group={entry}
                    path={pathname}
                    open={openGroups[entry.id]}
                    collapsed={collapsed}
                    onToggle={() => toggleGroup(entry.id)}
                  />
                );
              }
              // Portfolios: a list with the open portfolio's overview on its page, else a plain link.
              if (portfolioId && !collapsed) {
                return (
                  <div key="portfolios">
                    <GroupHeader
                      label={entry.label}
                      icon={entry.icon}
                      active={pathname.startsWith('/portfolios')}
                      open={openGroups.portfolios}
                      collapsed={false}
                      collapsedTo={entry.to}
                      onToggle={() => toggleGroup('portfolios')}
                    />
                    {openGroups.portfolios ? (
                      <SubLink entry={{ kind: 'link', label: 'Overview', to: `/portfolios/${portfolioId}` }} path={pathname} />
                    ) : null}
                  </div>
                );
              }
              return (
                <TopLink
                  key="portfolios"
                  entry={{
                    kind: 'link',
                    label: entry.label,
                    to: entry.to,
                    icon: entry.icon,
                    alsoOn: (p) => p.startsWith('/portfolios/'),
                  }}
                  path={pathname}
                  collapsed={collapsed}
                />
              );
            })}
          </div>
        ))}
      </nav>
      <div className="border-t border-border p-2">
        <AccountFoot collapsed={collapsed} />
      </div>
    </div>
  );
}

/** The sidebar: fixed width on wide screens (expanded or icons only), a sliding panel on narrow ones. */
export function SidebarNav() {
  const { open, setOpen, openMobile, setOpenMobile, isNarrow } = useSidebar();
  const { pathname } = useLocation();

  // Moving to another page closes the narrow-screen panel.
  useEffect(() => setOpenMobile(false), [pathname, setOpenMobile]);

  if (isNarrow) {
    if (!openMobile) return null;
    return (
      <div className="fixed inset-0 z-40">
        <div className="absolute inset-0 bg-black/50" onClick={() => setOpenMobile(false)} aria-hidden="true" />
        <aside className="absolute inset-y-0 left-0 w-[85%] border-r border-border bg-sidebar shadow-xl" aria-label="Sidebar">
          <SidebarContents collapsed={false} />
        </aside>
      </div>
    );
  }
  return (
    <aside
      className="sticky top-0 h-screen shrink-0 border-r border-border bg-sidebar transition-[width] duration-200"
      style={{ width: open ? EXPANDED_WIDTH : COLLAPSED_WIDTH }}
      data-state={open ? 'expanded' : 'collapsed'}
      aria-label="Sidebar"
    >
      <SidebarContents collapsed={!open} onCollapseToggle={() => setOpen(!open)} />
    </aside>
  );
}
