// @vitest-environment jsdom
import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { SidebarProvider, useSidebar } from './SidebarState';

function Probe() {
  const { open } = useSidebar();
  return <p>{open ? 'expanded' : 'collapsed'}</p>;
}

const press = (init: KeyboardEventInit) =>
  act(() => {
    window.dispatchEvent(new KeyboardEvent('keydown', init));
  });

describe('sidebar state', () => {
  afterEach(() => {
    document.cookie = 'sidebar:state=; max-age=0; path=/';
  });

  it('starts from the cookie, and Ctrl+B / Cmd+B toggle it and store it', () => {
    document.cookie = 'sidebar:state=false; path=/';
    render(
      <SidebarProvider>
        <Probe />
      </SidebarProvider>,
    );
    expect(screen.getByText('collapsed')).toBeTruthy();

    press({ key: 'b', ctrlKey: true });
    expect(screen.getByText('expanded')).toBeTruthy();
    expect(document.cookie).toContain('sidebar:state=true');

    press({ key: 'B', metaKey: true });
    expect(screen.getByText('collapsed')).toBeTruthy();
    expect(document.cookie).toContain('sidebar:state=false');

    press({ key: 'b', ctrlKey: true, shiftKey: true }); // not the shortcut
    expect(screen.getByText('collapsed')).toBeTruthy();
  });
});
