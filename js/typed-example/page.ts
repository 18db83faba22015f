// A page as an ES module: the package's default export and its named modules.
import veyra, { camera, imagePicker, device, geolocation, compass, accelerometer, networkInformation, sharing, fileOpener, appLauncher, keyboard, splashScreen, statusBar, webStorage } from 'veyra';

async function showDevice(target: HTMLElement): Promise<void> {
  const info: Veyra.DeviceInfo = await device.getInfo();
  target.textContent = `${info.platform} ${info.version} on ${info.model} (host ${info.veyra})`;
  const name: string | null = await veyra.appVersion.getAppName();
  document.title = name ?? 'unnamed';
}

async function pickPictures(): Promise<string[]> {
  const single: string | null = await camera.getPicture({
    sourceType: camera.Source.PhotoLibrary,
    destinationType: camera.Destination.FileUrl,
    encodingType: camera.Encoding.Png,
    targetWidth: 800,
    targetHeight: 600,
    correctOrientation: true,
    popoverOptions: { x: 0, y: 0, arrowDir: camera.ArrowDirection.Any },
  });
  const many: string[] = await imagePicker.getPictures({ maximumImagesCount: 5, width: 1024, quality: 80 });
  await camera.cleanup();
  return single === null ? many : [single, ...many];
}

async function whereAndHow(target: HTMLElement): Promise<Veyra.Stream[]> {
  const type: Veyra.ConnectionType = await networkInformation.getConnectionType();
  const position: Veyra.Position = await geolocation.getCurrentPosition({ enableHighAccuracy: true });
  const altitude: number | null = position.altitude;
  target.textContent = `${type}: ${position.latitude}, ${position.longitude} (${altitude ?? 'no altitude'})`;
  const heading: Veyra.Heading = await compass.getCurrentHeading();
  console.log(heading.magneticHeading);
  return [
    geolocation.watchPosition((p) => console.log(p.accuracy), (e: Veyra.PositionError) => console.log(e.code)),
    compass.watchHeading((h) => console.log(h.headingAccuracy), (e: Veyra.HeadingError) => console.log(e), { filter: 5 }),
    accelerometer.watchAcceleration((a: Veyra.Acceleration) => console.log(a.z)),
    networkInformation.watchConnectionType((t) => console.log(t)),
  ];
}

// A page's own module, written as a plugin's page module is.
interface Ticker {
  watch(onTick: (count: number) => void): Veyra.Stream;
}
const ticker: Ticker = veyra.defineModule('ticker', (bridge) => ({
  watch: (onTick: (count: number) => void) =>
    bridge.watch('Ticker', 'start', [bridge.positional('ticker.watch', { every: 2 }, { every: 'number' })], onTick, null,
      () => bridge.exec(null, null, 'Ticker', 'stop', [])),
}));

document.addEventListener('deviceready', () => {
  void showDevice(document.body);
  void pickPictures().then((urls) => urls.forEach((url) => console.log(url)));
  void whereAndHow(document.body).then((streams) => streams.forEach((s) => s.clear()));
  const stream = ticker.watch((count) => { if (count > 3) stream.clear(); });
  const fromRequire: Veyra.CameraModule = veyra.require('veyra/camera');
  fromRequire.repositionPopover({ width: 200 });
  veyra.setBridgeMode('exec');
});

async function shareThings(): Promise<void> {
  const completed: boolean = await sharing.share({ message: 'Look', files: ['www/pic.png'], url: 'https://example.org' });
  if (await sharing.canShareViaEmail()) {
    const sent: boolean = await sharing.shareViaEmail({ to: 'a@example.org', subject: 'Report', files: 'www/report.pdf' });
    void sent;
  }
  if (await sharing.canShareVia(sharing.Service.Twitter)) await sharing.shareVia(sharing.Service.Twitter, { message: 'hi' });
  await sharing.shareViaSMS({ message: 'hi', phoneNumbers: ['+1', '+2'] });
  await sharing.saveToPhotoAlbum('www/pic.png');
  try {
    await fileOpener.open('file:///app/www/report.pdf', 'application/pdf');
  } catch (reason) {
    const why = reason as Veyra.FileOpenerError;
    console.log(why.message);
  }
  const opened: boolean = (await appLauncher.canOpen('mailto:')) && (await appLauncher.open('mailto:a@example.org'));
  void completed;
  void opened;
}

document.addEventListener('deviceready', () => void shareThings());

window.addEventListener('native.keyboardshow', () => {
  const up: boolean = keyboard.isVisible;
  if (up) keyboard.hideKeyboardAccessoryBar(true);
});
keyboard.disableScroll(false);

document.addEventListener('deviceready', () => splashScreen.hide());

document.addEventListener('deviceready', async () => {
  const visible: boolean = await statusBar.ready();
  statusBar.overlaysWebView(!visible);
  statusBar.styleLightContent();
  await statusBar.backgroundColorByHexString('#336699');
  await statusBar.backgroundColorByName('darkGray');
  const taps = statusBar.onTap(() => window.scrollTo(0, 0));
  statusBar.onVisibilityChange((shown: boolean) => { if (!shown) taps.clear(); });
});

async function backUpStoredData(): Promise<void> {
  const answers: Veyra.WebStorageAnswer[] = await webStorage.backup();
  for (const { ok, message } of answers) if (!ok) console.warn(message);
  const restored: string[] = (await webStorage.restore()).map((answer) => answer.message);
  console.log(restored.join(', '));
}
void backUpStoredData();

// What the types refuse.
// @ts-expect-error: the answers are a list, not one text
const oneAnswer: Promise<string> = webStorage.backup();
// @ts-expect-error: hide takes no options
splashScreen.hide({ fade: true });
// @ts-expect-error: the flag is a boolean
keyboard.disableScroll('yes');
// @ts-expect-error: no colour of that name
void statusBar.backgroundColorByName('chartreuse');
// @ts-expect-error: overlaying is true or false
statusBar.overlaysWebView('yes');
// @ts-expect-error: files are texts
void sharing.share({ files: [1] });
// @ts-expect-error: no such target
void sharing.canShareVia('carrier-pigeon');
// @ts-expect-error: the open answers whether it opened
const launched: Promise<string> = appLauncher.open('x://');
void launched;
// @ts-expect-error: an option the camera does not know
void camera.getPicture({ qualty: 80 });
// @ts-expect-error: quality is a number
void camera.getPicture({ quality: 'high' });
// @ts-expect-error: 3 is no destination
void camera.getPicture({ destinationType: 3 });
// @ts-expect-error: the arrow directions are 1, 2, 4, 8 and 15
camera.repositionPopover({ arrowDir: 3 });
// @ts-expect-error: the picker answers with a list of file URLs
const wrong: Promise<string> = imagePicker.getPictures({ maximumImagesCount: 2 });
// @ts-expect-error: the accuracy flag is a boolean
void geolocation.getCurrentPosition({ enableHighAccuracy: 1 });
// @ts-expect-error: the filter is a number of degrees
compass.watchHeading(() => {}, null, { filter: 'wide' });
// @ts-expect-error: the connection type is one of three texts
const kind: Promise<number> = networkInformation.getConnectionType();
void kind;
// @ts-expect-error: no such signal
veyra.setBridgeMode('carrier-pigeon');
void wrong;
