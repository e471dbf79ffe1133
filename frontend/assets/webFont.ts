// The heading font comes from the font host after the page has started, so a machine that
// is offline never waits for it (and the boot page needs no inline handler to do this).
const fontLink = document.createElement('link');
fontLink.rel = 'stylesheet';
fontLink.href = 'https://fonts.googleapis.com/css2?family=Stack+Sans+Headline:wght@200..700&display=swap';
document.head.appendChild(fontLink);
